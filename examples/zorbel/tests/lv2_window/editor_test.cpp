// The editor as an LV2 X11 UI of the built bundle, embedded in a real top-level window (Xvfb
// under scripts/test): lilv lists it, it opens at 842 x 448 at zoom 100 % and shows the faceplate,
// a knob dragged with the real pointer reaches the control port the host reads, and a host without
// instance access gets a log line and no editor.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <xcb/xcb.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lv2_host.hpp"
#include "weftline_host/embed.hpp"
#include "weftline_lv2/ports.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

// xcb_connect returns a connection object even when it fails, so failure has to be asked for with
// xcb_connection_has_error. The object is released with xcb_disconnect in both cases.
bool display_reachable() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  return ok;
}

// Entries stay in the order the UI wrote them, which lets the drag test check that the values
// rise.
struct Written {
  uint32_t port;
  float value;
};

// The UI's side of one test: the descriptor from the bundle's binary, the host's features and
// every value the UI wrote to a port.
class EditorTest : public ::testing::Test {
 protected:
  // A failed assertion ends SetUp at that point and the test body is skipped, but TearDown still
  // runs. Whatever was not reached keeps its null initial value.
  void SetUp() override {
    ASSERT_TRUE(display_reachable()) << "no X display: run through scripts/with-xvfb";
    ASSERT_TRUE(plugin.ok());
    library = dlopen(POLYZORBEL_LV2_BUNDLE "/PolyZorbel.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = const LV2UI_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    // The LV2 entry point is asked by index and returns null past the last UI, so index 0 is the
    // bundle's first one.
    descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    auto opened = weftline_host::HostWindow::open(1700, 900, "lv2 test host");
    ASSERT_TRUE(opened) << opened.error();
    window = std::move(*opened);
  }

  // The order matters: the UI's cleanup code lives in the library and its window sits inside the
  // host window, so the UI goes first and dlclose comes last. The plugin instance is a member and
  // is destroyed after TearDown, so it outlives the UI that was given its handle.
  void TearDown() override {
    if (ui != nullptr) descriptor->cleanup(ui);
    window.reset();
    if (library != nullptr) dlclose(library);
  }

  // Builds the feature list afresh and instantiates the UI. The features and the list are members,
  // so the pointers handed over stay valid while the UI lives, not just during this call.
  LV2UI_Handle open(bool with_instance_access) {
    // The window id itself travels in the data pointer; it is not the address of an id.
    parent_feature = LV2_Feature{LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{window->id()})};
    access_feature = LV2_Feature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.lilv())};
    // A lambda without captures converts to the C callback, so the fixture arrives through the
    // handle. The callback only records the size asked for and returns 0 for success; the host
    // window keeps its own size.
    resize = LV2UI_Resize{this, [](LV2UI_Feature_Handle h, int width, int height) {
                            static_cast<EditorTest*>(h)->asked = {width, height};
                            return 0;
                          }};
    resize_feature = LV2_Feature{LV2_UI__resize, &resize};
    list.clear();
    // Copies the host's features without their closing null, because more follow. The null pushed
    // at the end closes the combined list, as LV2 requires.
    for (const LV2_Feature* const* f = features.list(); *f != nullptr; ++f) list.push_back(*f);
    list.push_back(&parent_feature);
    list.push_back(&resize_feature);
    if (with_instance_access) list.push_back(&access_feature);
    list.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    return descriptor->instantiate(
        descriptor, zorbel::LV2_URI, POLYZORBEL_LV2_BUNDLE,
        [](LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol,
           const void* buffer) {
          // Protocol 0 means a plain float for a control port. Writes of another protocol or size
          // are not recorded.
          if (size == sizeof(float) && protocol == 0) {
            static_cast<EditorTest*>(c)->written.push_back(
                {port, *static_cast<const float*>(buffer)});
          }
        },
        this, &widget, list.data());
  }

  // The host's idle calls for a while, as a GUI toolkit's timer makes them.
  void idle_for(int ms) {
    // Needs an open UI. An assertion that fails in here ends only this helper, not the test that
    // called it.
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      // A non-zero result would mean that the UI has closed itself.
      EXPECT_EQ(idle->idle(ui), 0);
      window->sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Gives XCB_NONE for no child and also for several, so a test that gets a window here knows it
  // is the only one.
  xcb_window_t editor() const {
    const auto children = window->children();
    return children.size() == 1 ? children.front() : XCB_NONE;
  }

  lv2_test::World world;
  lv2_test::Features features;
  // Declared after world and features because it is built from them; members are destroyed in
  // reverse order, so it also goes before them.
  lv2_test::Instance plugin{world, features};
  void* library = nullptr;
  const LV2UI_Descriptor* descriptor = nullptr;
  std::unique_ptr<weftline_host::HostWindow> window;
  LV2UI_Handle ui = nullptr;
  LV2_Feature parent_feature{}, access_feature{}, resize_feature{};
  LV2UI_Resize resize{};
  std::vector<const LV2_Feature*> list;
  std::pair<int, int> asked{0, 0};
  std::vector<Written> written;
};

TEST_F(EditorTest, LilvListsTheEditorAsAnX11Ui) {
  LilvUIs* uis = lilv_plugin_get_uis(world.plugin());
  ASSERT_NE(uis, nullptr);
  ASSERT_EQ(lilv_uis_size(uis), 1u);
  // The UI belongs to the collection, so it is used only before lilv_uis_free.
  const LilvUI* editor = lilv_uis_get(uis, lilv_uis_begin(uis));
  EXPECT_TRUE(lilv_ui_is_a(editor, world.uri(LV2_UI__X11UI)));
  EXPECT_EQ(lilv_node_as_uri(lilv_ui_get_uri(editor)), std::string(zorbel::LV2_URI) + "#ui");
  lilv_uis_free(uis);
}

TEST_F(EditorTest, OpensAtTheFaceplateSizeAndShowsIt) {
  // Stored in the member at once, so that TearDown cleans up even when a later assertion ends the
  // test.
  ui = open(true);
  ASSERT_NE(ui, nullptr) << (features.log.empty() ? "" : features.log.back());
  idle_for(200);
  EXPECT_EQ(asked, std::make_pair(842, 448)) << "the size asked of the host";
  const xcb_window_t child = editor();
  ASSERT_NE(child, XCB_NONE);
  const auto geometry = window->geometry(child);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 842u);
  EXPECT_EQ(geometry->height, 448u);
  const auto pixels = window->read_back(child);
  ASSERT_TRUE(pixels);
  std::set<uint32_t> colours;
  // Every seventh pixel each way is enough: 842 x 448 gives 121 columns by 64 rows, 7744 samples.
  for (int32_t y = 0; y < pixels->height(); y += 7) {
    for (int32_t x = 0; x < pixels->width(); x += 7) colours.insert(pixels->at(x, y));
  }
  EXPECT_GT(colours.size(), 50u) << "the faceplate, not a blank window";
}

TEST_F(EditorTest, AKnobDraggedWithThePointerReachesItsControlPort) {
  ui = open(true);
  ASSERT_NE(ui, nullptr);
  idle_for(100);
  const uint16_t fine = zorbel::control_named("knob.fine").value().value;
  const auto& knob = zorbel::CONTROLS[fine].rect;
  // Faceplate units serve as window pixels here because the editor opens at zoom 100 %.
  const auto x = int32_t(knob.x + knob.w / 2);
  const auto y = int32_t(knob.y + knob.h / 2);
  // Drops anything written while opening, so that only the drag's values are checked.
  written.clear();
  window->move_pointer(x, y);
  window->button(1, true);
  // The idle calls between the moves let the editor handle each step while the button is still
  // down.
  for (int step = 1; step <= 4; ++step) {
    window->move_pointer(x, y - 10 * step);  // 40 units up in all
    idle_for(20);
  }
  window->button(1, false);
  idle_for(100);

  uint32_t port = 0;
  const auto ports = weftline_lv2::control_ports(zorbel::PARAMS);
  // A port's number follows from its position in control_ports, not from its parameter row, so the
  // row is looked up through the port. Port 0 stands for not found.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (zorbel::PARAMS[ports[i].row].name == "Fine")
      port = weftline_lv2::FIRST_CONTROL_PORT + uint32_t(i);
  }
  ASSERT_NE(port, 0u);
  ASSERT_FALSE(written.empty());
  // Starts below the range -1..1, so the first value passes; after that each value must be
  // strictly greater than the one before.
  float last = -2.0f;
  for (const Written& w : written) {
    EXPECT_EQ(w.port, port);
    EXPECT_GT(w.value, last) << "an upward drag turns the knob up";
    last = w.value;
  }
  // The range is 2 wide, so from the centre the drag gives 40 / 200 * 2 = 0.4.
  EXPECT_NEAR(last, 0.4f, 1e-6f) << "40 units of a 200-unit travel over -1..1";
}

TEST_F(EditorTest, WithoutInstanceAccessThereIsNoEditorAndALogLine) {
  // Leaves out lines logged during set-up, so the one line counted below comes from the refused
  // open.
  features.log.clear();
  ui = open(false);
  EXPECT_EQ(ui, nullptr);
  ASSERT_EQ(features.log.size(), 1u);
  EXPECT_NE(features.log.front().find("instance access"), std::string::npos)
      << features.log.front();
  // The refusal must not leave a window behind in the host's.
  EXPECT_EQ(editor(), XCB_NONE);
}

}  // namespace
