// clap.gui sizes through the built plug-in: the child window's size for each zoom and scale, and
// the snapping of proposed sizes to the five zoom steps.
#include <cmath>

#include "snapshot_state.hpp"
#include "window_fixture.hpp"

namespace {

using Size = std::pair<uint32_t, uint32_t>;

// The two refused creates run before the accepted one on the same instance, so a refusal must
// leave it able to open an embedded X11 editor afterwards.
TEST_F(EditorWindowTest, ApiIsX11EmbeddedOnly) {
  const clap_plugin_t* p = plugin->clap();
  EXPECT_TRUE(gui->is_api_supported(p, "x11", false));
  EXPECT_FALSE(gui->is_api_supported(p, "x11", true));
  EXPECT_FALSE(gui->is_api_supported(p, "wayland", false));
  EXPECT_FALSE(gui->create(p, "wayland", false));
  EXPECT_FALSE(gui->create(p, "x11", true));
  EXPECT_TRUE(gui->create(p, "x11", false));
  // Both outputs start with the wrong answer, so a call that returned true without writing them
  // would fail the checks below.
  const char* api = nullptr;
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_STREQ(api, "x11");
  EXPECT_FALSE(floating);
  clap_gui_resize_hints_t hints{};
  ASSERT_TRUE(gui->get_resize_hints(p, &hints));
  EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically &&
              hints.preserve_aspect_ratio);
  EXPECT_EQ(Size(hints.aspect_ratio_width, hints.aspect_ratio_height), Size(842, 448));
}

// The expected sizes are 842 x 448 times zoom times scale, with halves rounded up: zoom 1.25 at
// scale 1 gives 1052.5 x 560, so 1053 x 560. A proposal may snap upwards, as 1000 x 500 does. One
// below the smallest step, even 0 x 0, gives zoom 0.75, and one above the largest gives zoom 2;
// neither is an error.
TEST_F(EditorWindowTest, AdjustSizeSnapsToTheZoomSteps) {
  const clap_plugin_t* p = plugin->clap();
  struct Case {
    double scale;
    Size proposed, snapped;
  };
  for (const Case& c : {Case{1.0, {1000, 500}, {1053, 560}}, Case{1.0, {100, 100}, {632, 336}},
                        Case{1.0, {0, 0}, {632, 336}}, Case{1.0, {5000, 5000}, {1684, 896}},
                        Case{2.0, {1684, 896}, {1684, 896}}, Case{2.0, {2000, 1000}, {2105, 1120}},
                        Case{1.5, {1263, 672}, {1263, 672}}}) {
    // All the cases share one instance, which keeps its scale, so each case sets its own before
    // asking.
    ASSERT_TRUE(gui->set_scale(p, c.scale));
    Size size = c.proposed;
    ASSERT_TRUE(gui->adjust_size(p, &size.first, &size.second));
    EXPECT_EQ(size, c.snapped) << c.proposed.first << " x " << c.proposed.second << " at "
                               << c.scale;
  }
}

// The scale multiplies the size without touching the zoom: 842 x 448 doubles at scale 2.
TEST_F(EditorWindowTest, GetSizeFollowsScaleAndSetSize) {
  const clap_plugin_t* p = plugin->clap();
  Size size;
  ASSERT_TRUE(gui->get_size(p, &size.first, &size.second));
  EXPECT_EQ(size, Size(842, 448));
  ASSERT_TRUE(gui->set_scale(p, 2.0));
  ASSERT_TRUE(gui->get_size(p, &size.first, &size.second));
  EXPECT_EQ(size, Size(1684, 896));
  // Back to scale 1 before set_size, because the snapping depends on the scale: at scale 2 the
  // same 1000 x 500 would be under the smallest step and give 1263 x 672.
  ASSERT_TRUE(gui->set_scale(p, 1.0));
  ASSERT_TRUE(gui->set_size(p, 1000, 500));
  ASSERT_TRUE(gui->get_size(p, &size.first, &size.second));
  EXPECT_EQ(size, Size(1053, 560));
  EXPECT_FALSE(gui->set_scale(p, 0.0));
  EXPECT_FALSE(gui->set_scale(p, std::nan("")));
}

TEST_F(EditorWindowTest, SetParentOpensAChildAtThePixelSizeForZoomAndScale) {
  struct Case {
    double scale;
    Size set_size;  // before set_parent; {0, 0}: none
    Size child;
  };
  for (const Case& c : {Case{1.0, {0, 0}, {842, 448}}, Case{2.0, {0, 0}, {1684, 896}},
                        Case{1.0, {632, 336}, {632, 336}}, Case{1.0, {1263, 672}, {1263, 672}},
                        Case{1.5, {0, 0}, {1263, 672}}}) {
    // A new instance for each case, so that a zoom chosen by set_size cannot carry over into the
    // next. 1263 x 672 is expected twice, once from zoom 1.5 at scale 1 and once from zoom 1 at
    // scale 1.5.
    auto instance = create(host);
    ASSERT_TRUE(instance->init());
    const clap_plugin_t* p = instance->clap();
    ASSERT_TRUE(gui->create(p, "x11", false));
    ASSERT_TRUE(gui->set_scale(p, c.scale));
    if (c.set_size.first != 0) {
      ASSERT_TRUE(gui->set_size(p, c.set_size.first, c.set_size.second));
    }
    auto window = parent();
    ASSERT_TRUE(set_parent(*instance, *window));
    const auto geometry = window->geometry(editor_of(*window));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(Size(geometry->width, geometry->height), c.child) << "scale " << c.scale;
    EXPECT_TRUE(geometry->mapped);
    gui->destroy(p);
  }
}

TEST_F(EditorWindowTest, SetSizeResizesTheOpenChildAndItsCanvas) {
  const clap_plugin_t* p = plugin->clap();
  auto window = parent();
  ASSERT_TRUE(gui->create(p, "x11", false));
  ASSERT_TRUE(set_parent(*plugin, *window));
  weftline_host::MainLoop loop(host, *plugin);
  loop.run_for(50);
  ASSERT_TRUE(gui->set_size(p, 1263, 672));
  const xcb_window_t editor = editor_of(*window);
  // The new size is polled for while the loop runs, for up to two seconds; a missing geometry
  // counts as not there yet.
  ASSERT_TRUE(loop.run_until(
      [&] {
        const auto g = window->geometry(editor);
        return g && g->width == 1263 && g->height == 672;
      },
      2000));
  // The window can have its new size before its contents are redrawn, so the loop runs on before
  // the pixels are read.
  loop.run_for(100);
  // The canvas was rebuilt at the new size: the window shows the whole editor at zoom 1.5.
  const auto pixels = window->read_back(editor);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(differing_outside(*pixels, headless_editor(1.5f), badge_box(1.5f)), 0u);
  gui->destroy(p);
}

}  // namespace
