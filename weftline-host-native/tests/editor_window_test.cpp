// The open editor window without a display: a view and a frame buffer in memory, driven through
// the shell's handler. What reaches the screen after damage, exposure and a new scale; callbacks
// that find the window in use and wait for the timer; keys, cursor, ticks and the end of a gesture.
#include "editor_window.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "editor_window_handler.hpp"

namespace {

using weftline_core::CursorShape;
using weftline_core::PixelRect;
using weftline_core::RawEvent;
using weftline_core::RawKind;
namespace native = weftline_host_native;
using native::EventStatus;
using native::Status;

constexpr int32_t W = 84, H = 45;  // the canvas at scale 1
constexpr PixelRect KNOB{10, 12, 8, 6};

// What the window asked of its view, and what the view answers.
struct ViewProbe {
  std::vector<RawEvent> handled;
  int ticks = 0;
  int cancels = 0;
  float scale = 1.0f;
  std::vector<PixelRect> damage;  // painted at the next render
  CursorShape cursor = CursorShape::Arrow;
  bool takes_keys = false;
};

// The probe is shared with the fixture, which can set the view's answers and read its calls while
// the window owns the view, and still read them after the view is destroyed.
class ProbeView final : public native::WindowView {
 public:
  explicit ProbeView(std::shared_ptr<ViewProbe> probe) : probe_(std::move(probe)) {}
  void handle(const RawEvent& input) override { probe_->handled.push_back(input); }
  void tick(double) override { ++probe_->ticks; }
  std::span<const PixelRect> render(weftline_core::Pixmap&) override {
    // Takes the damage and leaves the probe's list empty, so each rectangle is reported by one
    // render only. The returned span points into painted_, which keeps it valid until the next
    // render.
    painted_ = std::exchange(probe_->damage, {});
    return painted_;
  }
  CursorShape cursor() const override { return probe_->cursor; }
  void set_scale(float scale) override { probe_->scale = scale; }
  void set_badge(std::string) override {}
  bool takes_key(const RawEvent&) const override { return probe_->takes_keys; }
  void cancel() override { ++probe_->cancels; }
  std::pair<int32_t, int32_t> canvas_size() const override {
    // Follows the last scale set: 84 by 45 at scale 1, 168 by 90 at scale 2. Fractions are cut
    // off, so 1.5 gives 126 by 67.
    return {int32_t(W * probe_->scale), int32_t(H * probe_->scale)};
  }
  bool has_damage() const override { return !probe_->damage.empty(); }

 private:
  std::shared_ptr<ViewProbe> probe_;
  std::vector<PixelRect> painted_;
};

// A frame buffer in memory that keeps its last frame and records each size and each present.
struct ScreenProbe {
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  std::vector<std::vector<PixelRect>> presented;
};

class ProbeSurface final : public native::Surface {
 public:
  explicit ProbeSurface(std::shared_ptr<ScreenProbe> probe) : probe_(std::move(probe)) {}
  Status resize(uint32_t w, uint32_t h) override {
    probe_->sizes.emplace_back(w, h);
    words_.assign(std::size_t(w) * h, 0);
    // New words hold no earlier frame. Until the next present, buffer() says so, and a copy of a
    // few rectangles would leave the rest blank.
    kept_ = false;
    return {};
  }
  native::Result<Buffer> buffer() override { return Buffer{words_, kept_}; }
  Status present(std::span<const PixelRect> damage) override {
    probe_->presented.emplace_back(damage.begin(), damage.end());
    // From here on buffer() reports the last frame as kept, which lets the draws after the first
    // one be partial.
    kept_ = true;
    return {};
  }

 private:
  std::shared_ptr<ScreenProbe> probe_;
  std::vector<uint32_t> words_;
  bool kept_ = false;
};

// Counts redraw requests and records cursor changes. The remaining calls succeed without effect,
// and there is no connection or window behind them.
struct ContextProbe final : native::WindowContext {
  double scale() const override { return 1.0; }
  void request_redraw() override { ++redraws; }
  Status resize(double, double) override { return {}; }
  void set_cursor(CursorShape shape) override { cursors.push_back(shape); }
  Status start_timer(uint32_t) override { return {}; }
  xcb_connection_t* connection() const override { return nullptr; }
  xcb_window_t window() const override { return 0; }
  int redraws = 0;
  std::vector<CursorShape> cursors;
};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { open(true); }

  // Builds a fresh window on the same two probes, so what they recorded for an earlier window
  // stays. Tests that open more than once clear the lists or compare with counts taken after
  // opening.
  void open(bool key_passthrough) {
    native::WindowDescription description;
    description.base_width = float(W);
    description.base_height = float(H);
    description.key_passthrough = key_passthrough;
    // The handler was built from the old cell, so it goes before that cell is replaced.
    handler.reset();
    cell.emplace(std::in_place, std::make_unique<ProbeView>(view),
                 native::Presenter(std::make_unique<ProbeSurface>(screen)), description, 1.0);
    handler.emplace(context, *cell);
    // Sizes the frame buffer before the first draw. The write guard is a temporary that ends with
    // this statement, so the draw below finds the window free.
    ASSERT_TRUE(cell->write()->apply_scale(1.0));
    ASSERT_TRUE(handler->draw());
  }
  const std::vector<PixelRect>& last_presented() const { return screen->presented.back(); }
  static std::vector<PixelRect> whole(int32_t scale = 1) { return {{0, 0, W * scale, H * scale}}; }

  std::shared_ptr<ViewProbe> view = std::make_shared<ViewProbe>();
  std::shared_ptr<ScreenProbe> screen = std::make_shared<ScreenProbe>();
  ContextProbe context;
  std::optional<native::WindowCell> cell;
  std::optional<native::EditorWindowHandler> handler;
};

TEST_F(EditorWindowTest, ShowsTheWholeCanvasFirstThenWhatChangedAndAllAgainWhenExposed) {
  // Opening sizes the buffer once and presents the whole canvas, although the view reported no
  // damage.
  EXPECT_EQ(screen->sizes, (std::vector<std::pair<uint32_t, uint32_t>>{{W, H}}));
  EXPECT_EQ(last_presented(), whole());

  view->damage = {KNOB};
  ASSERT_TRUE(handler->draw());
  EXPECT_EQ(last_presented(), std::vector<PixelRect>{KNOB});

  handler->damage();  // exposed: the window shows its whole picture again, the knob painted anew
  view->damage = {KNOB};
  ASSERT_TRUE(handler->draw());
  EXPECT_EQ(last_presented(), whole());

  // An exposure holds for one draw: with the same damage as before, this one is back to the knob
  // alone.
  view->damage = {KNOB};
  ASSERT_TRUE(handler->draw());
  EXPECT_EQ(last_presented(), std::vector<PixelRect>{KNOB});
}

// Holding the write guard stands for a callback that arrives inside another call on the window.
// Draws and resizes must be remembered, while pointer events and ticks that come meanwhile are
// dropped.
TEST_F(EditorWindowTest, CallbacksThatFindTheWindowInUseWaitForTheTimer) {
  struct Case {
    const char* name;
    bool draw;
    bool resize;
  };
  for (const Case& c :
       {Case{"draw", true, false}, Case{"resize", false, true}, Case{"both", true, true}}) {
    open(true);
    // Opening has already presented and sized, and the probes carry over from the case before, so
    // the checks below compare with these counts instead of zero.
    const std::size_t presents = screen->presented.size();
    const std::size_t sizes = screen->sizes.size();
    view->handled.clear();
    view->ticks = 0;
    {
      auto held = cell->write();  // an outer call holds the window
      ASSERT_TRUE(held);
      // Nothing failed: what came waits.
      if (c.draw) {
        EXPECT_TRUE(handler->draw());
      }
      if (c.resize) {
        // Reports 168 by 90 pixels at scale 2. The surface must not change until the timer runs
        // with the window free.
        EXPECT_TRUE(handler->resized({double(W), double(H), 2 * W, 2 * H, 2.0}));
      }
      EXPECT_EQ(handler->event(native::PointerMoved{3.0, 4.0, {}}), EventStatus::Ignored);
      handler->timer(100.0);
    }
    EXPECT_EQ(screen->presented.size(), presents) << c.name;
    EXPECT_EQ(screen->sizes.size(), sizes) << c.name;
    EXPECT_TRUE(view->handled.empty()) << c.name;
    EXPECT_EQ(view->ticks, 0) << c.name;

    // Taken after the guard is released, so the check below sees only the redraw that the timer
    // asks for.
    const int redraws = context.redraws;
    handler->timer(200.0);  // what waited, then the tick
    // One tick, not two: the timer call at 100.0 found the window in use and did not reach the
    // view.
    EXPECT_EQ(view->ticks, 1) << c.name;
    EXPECT_GT(context.redraws, redraws) << c.name;
    // Without a resize the buffer stays 84 by 45; with one it becomes 168 by 90.
    const int32_t scale = c.resize ? 2 : 1;
    EXPECT_EQ(screen->sizes.back(), (std::pair<uint32_t, uint32_t>(W * scale, H * scale)))
        << c.name;
    view->damage = {KNOB};  // the whole canvas goes out, not only what changed
    ASSERT_TRUE(handler->draw());
    EXPECT_EQ(last_presented(), whole(scale)) << c.name;
  }
}

// Ignored is the status that hands a key back. That takes both passthrough and a view that does
// not want the key; with passthrough off the window captures the key even though the view's answer
// is no.
TEST_F(EditorWindowTest, KeysTheViewDoesNotTakeGoBackToTheHost) {
  struct Case {
    bool passthrough;
    bool view_takes;
    EventStatus status;
  };
  for (const Case& c :
       {Case{true, false, EventStatus::Ignored}, Case{true, true, EventStatus::Captured},
        Case{false, false, EventStatus::Captured}}) {
    open(c.passthrough);
    view->handled.clear();
    view->takes_keys = c.view_takes;
    const EventStatus status = handler->event(native::KeyInput{"a", {}, true});
    EXPECT_EQ(status, c.status) << c.passthrough << c.view_takes;
    // A captured key was also given to the view, and one handed back never reached it.
    EXPECT_EQ(view->handled.size(), status == EventStatus::Captured ? 1u : 0u);
  }
  // Pointer input is the view's whatever it takes; a drag passing over is offered a copy.
  EXPECT_EQ(handler->event(native::PointerMoved{42.0, 9.0, {}}), EventStatus::Captured);
  EXPECT_EQ(view->handled.back().kind, RawKind::Move);
  EXPECT_EQ(handler->event(native::DragOver{1.0, 1.0, true}), EventStatus::AcceptCopy);
}

// The cursor is compared after each pointer event, and only a different shape is passed on.
TEST_F(EditorWindowTest, TheViewsCursorReachesTheWindowOnlyWhenItChanges) {
  using enum CursorShape;
  for (const CursorShape shape : {Arrow, ResizeUpDown, ResizeUpDown, Text, Arrow}) {
    view->cursor = shape;
    EXPECT_EQ(handler->event(native::PointerMoved{1.0, 1.0, {}}), EventStatus::Captured);
  }
  // Five moves give three calls. The first Arrow is missing because the window starts with that
  // shape, and the second ResizeUpDown because it repeats the one before.
  EXPECT_EQ(context.cursors, (std::vector<CursorShape>{ResizeUpDown, Text, Arrow}));
}

// The interval counts from the last tick, at 100.0: 107.9 is still too early, while 108.0 is
// exactly 8 milliseconds later and ticks again.
TEST_F(EditorWindowTest, TheViewTicksAtMostOncePer8Milliseconds) {
  for (const auto& [now_ms, ticks] : {std::pair{100.0, 1}, {105.0, 1}, {107.9, 1}, {108.0, 2}}) {
    handler->timer(now_ms);
    EXPECT_EQ(view->ticks, ticks) << now_ms;
  }
}

// set_zoom returns whether the value was new. The window opens at zoom 1, so setting 1 again
// returns false, while 1.5 gives a logical size of 126 by 67.5.
TEST_F(EditorWindowTest, ZoomChangesOnlyToANewValueAndSizesTheWindow) {
  auto window = cell->write();
  EXPECT_FALSE(window->set_zoom(1.0f));
  EXPECT_TRUE(window->set_zoom(1.5f));
  EXPECT_DOUBLE_EQ(window->logical_width(), double(float(W) * 1.5f));
  EXPECT_DOUBLE_EQ(window->logical_height(), double(float(H) * 1.5f));
  // NaN never equals itself, so setting it a second time still counts as a change.
  EXPECT_TRUE(window->set_zoom(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(window->set_zoom(std::numeric_limits<float>::quiet_NaN()));
}

// Destroying the handler alone must not cancel the gesture, because the cell still shares the
// window. The view is cancelled once, when that last share goes.
TEST_F(EditorWindowTest, ClosingTheWindowEndsAGestureOnce) {
  handler.reset();
  EXPECT_EQ(view->cancels, 0);  // the plug-in's share still holds the window
  cell.reset();
  EXPECT_EQ(view->cancels, 1);
}

}  // namespace
