// Input through a real embedded window into the view: XTEST pointer and keys, and files dropped by
// an XDND source, arrive as the view's raw events at the window's scale.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "weftline_core/input.hpp"
#include "weftline_host_native/window.hpp"
#include "window_fixture.hpp"

namespace {

using weftline_core::RawEvent;
using weftline_core::RawKind;
namespace native = weftline_host_native;

// A view that paints a plain canvas and writes down every raw event it is handed.
class RecordingView final : public native::WindowView {
 public:
  RecordingView(std::shared_ptr<std::vector<RawEvent>> seen, bool takes_text, float w, float h)
      : seen_(std::move(seen)), takes_text_(takes_text), base_w_(w), base_h_(h) {}
  void handle(const RawEvent& input) override { seen_->push_back(input); }
  void tick(double) override {}
  std::span<const weftline_core::PixelRect> render(weftline_core::Pixmap&) override { return {}; }
  weftline_core::CursorShape cursor() const override { return weftline_core::CursorShape::Arrow; }
  void set_scale(float scale) override { scale_ = scale; }
  void set_badge(std::string) override {}
  bool takes_key(const RawEvent&) const override { return takes_text_; }
  void cancel() override {}
  std::pair<int32_t, int32_t> canvas_size() const override {
    return {int32_t(base_w_ * scale_), int32_t(base_h_ * scale_)};
  }
  bool has_damage() const override { return false; }

 private:
  std::shared_ptr<std::vector<RawEvent>> seen_;
  bool takes_text_;
  float base_w_, base_h_;
  float scale_ = 1.0f;
};

class ViewInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_reachable()) << NO_DISPLAY; }

  // The editor in a child of a fresh host window, at `zoom` x `scale`.
  void open(float zoom, double scale, bool takes_text = false) {
    auto opened = weftline_host::HostWindow::open(1700, 900, "view input test");
    ASSERT_TRUE(opened) << opened.error();
    host_window = std::move(*opened);
    native::WindowDescription description;
    description.title = "PolyZorbel";
    description.base_width = 842.0f;
    description.base_height = 448.0f;
    description.zoom = zoom;
    description.scale = scale;
    auto view = [this, takes_text] {
      return weftline_model::Result<std::unique_ptr<native::WindowView>>(
          std::make_unique<RecordingView>(seen, takes_text, 842.0f, 448.0f));
    };
    auto embedded = native::open_embedded(host_window->id(), description, view);
    ASSERT_TRUE(embedded) << embedded.error();
    window = std::move(*embedded);
    run_until([] { return false; }, 50);  // mapped and drawn
  }

  // Serves both sides the way a host's main loop would, until `done` or the time is up.
  bool run_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      host_window->pump();
      window.tick(false);  // no descriptor loop here: every tick reads
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  const RawEvent* first(RawKind kind) const {
    for (const RawEvent& e : *seen) {
      if (e.kind == kind) return &e;
    }
    return nullptr;
  }
  bool saw(RawKind kind) const { return first(kind) != nullptr; }

  std::shared_ptr<std::vector<RawEvent>> seen = std::make_shared<std::vector<RawEvent>>();
  std::unique_ptr<weftline_host::HostWindow> host_window;
  native::EmbeddedWindow window;
};

TEST_F(ViewInputTest, PointerPositionsArriveInLogicalUnitsAtZoomTimesScale) {
  for (const auto& [zoom, scale] : {std::pair{1.0f, 1.0}, {1.25f, 2.0}}) {
    seen->clear();
    open(zoom, scale);
    const double per_unit = double(zoom) * scale;
    host_window->move_pointer(int32_t(100 * per_unit), int32_t(40 * per_unit));
    host_window->button(1, true);
    host_window->button(1, false);
    ASSERT_TRUE(run_until([&] { return saw(RawKind::Release); }, 2000)) << zoom << "x" << scale;
    for (RawKind kind : {RawKind::Move, RawKind::Press, RawKind::Release}) {
      const RawEvent* e = first(kind);
      ASSERT_NE(e, nullptr);
      EXPECT_NEAR(e->x, 100.0f, 0.01f) << int(kind) << " at " << zoom << "x" << scale;
      EXPECT_NEAR(e->y, 40.0f, 0.01f) << int(kind) << " at " << zoom << "x" << scale;
    }
    EXPECT_EQ(first(RawKind::Press)->button, weftline_core::BUTTON_PRIMARY);
    window = {};
  }
}

TEST_F(ViewInputTest, KeysReachTheViewOnlyWhenItTakesText) {
  for (const bool takes_text : {false, true}) {
    seen->clear();
    open(1.0f, 1.0, takes_text);
    host_window->move_pointer(200, 200);
    host_window->button(1, true);  // the click gives the editor the keyboard
    host_window->button(1, false);
    ASSERT_TRUE(run_until([&] { return saw(RawKind::Release); }, 2000));
    // The editor asks for the keyboard on its own connection: wait until the server has
    // granted it, or the key below may still go to whoever had it before.
    const std::vector<xcb_window_t> editor = host_window->children();
    ASSERT_EQ(editor.size(), 1u);
    ASSERT_TRUE(run_until([&] { return host_window->input_focus() == editor[0]; }, 2000));
    ASSERT_TRUE(host_window->key(0x62, true));  // "b"
    host_window->key(0x62, false);
    if (takes_text) {
      ASSERT_TRUE(run_until([&] { return saw(RawKind::Key); }, 2000));
      EXPECT_EQ(first(RawKind::Key)->key, weftline_core::Key::character(U'b'));
      EXPECT_EQ(host_window->keys_received, 0);
    } else {
      EXPECT_TRUE(run_until([&] { return host_window->keys_received > 0; }, 2000));
      EXPECT_FALSE(saw(RawKind::Key));
    }
    window = {};
  }
}

TEST_F(ViewInputTest, AFileDroppedOnTheWindowReachesTheViewAsDroppedFiles) {
  open(1.0f, 2.0);
  const std::string path = ::testing::TempDir() + "Pad.PRESET";
  const xcb_window_t editor_window = window.shell()->window();
  host_window->drop_files(editor_window, 300, 120, {path});
  ASSERT_TRUE(run_until(
      [&] {
        return host_window->drop == weftline_host::HostWindow::Drop::Finished ||
               host_window->drop == weftline_host::HostWindow::Drop::Refused;
      },
      2000));
  EXPECT_EQ(host_window->drop, weftline_host::HostWindow::Drop::Finished);
  const RawEvent* dropped = first(RawKind::DropFiles);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->paths, std::vector<std::string>{path});
  EXPECT_NEAR(dropped->x, 150.0f, 0.01f);  // window pixels / (zoom 1 x scale 2)
  EXPECT_NEAR(dropped->y, 60.0f, 0.01f);
}

TEST_F(ViewInputTest, AFileWithSpacesAndNonAsciiLettersKeepsItsPath) {
  open(1.0f, 1.0);
  const std::string path = ::testing::TempDir() + "My Pads/W\xc3\xa4rme 100%.preset";
  host_window->drop_files(window.shell()->window(), 10, 10, {path, "/tmp/Second.presetbank"});
  ASSERT_TRUE(run_until([&] { return saw(RawKind::DropFiles); }, 2000));
  EXPECT_EQ(first(RawKind::DropFiles)->paths,
            (std::vector<std::string>{path, "/tmp/Second.presetbank"}));
}

}  // namespace
