// The compositor: damage rules, what a render repaints and how, pages, overlays, dimming, the
// badge, and the programming-error stops.
#include <gtest/gtest.h>

#include <limits>

#include "compositor_fixture.hpp"

namespace {

using namespace compositor_fixture;
using picture_fixture::difference;
using picture_fixture::filled;
using weftline_core::Compositor;
using weftline_core::ControlId;
using weftline_core::DamageMark;

// The fixture joins one faceplate, its compositor, one state per control and a target of the
// frame's size at scale one. A test changes a state or calls the compositor, reads damaged(),
// renders, then compares pixels of the target.
class CompositorTest : public ::testing::Test {
 protected:
  CompositorTest() : c(face.compositor()), states(face.controls.size()) {}

  // Renders into the frame-sized target; the first render paints everything.
  std::vector<PixelRect> render() {
    const auto painted = c.render(target, plate, states);
    return {painted.begin(), painted.end()};
  }
  std::vector<PixelRect> damaged() const { return {c.damaged().begin(), c.damaged().end()}; }
  // Uses up the damage left by construction or set-up, so that what damaged() lists later comes
  // from the test's own calls. A failed ASSERT here returns from settle() only; the test itself
  // goes on.
  void settle() {
    render();
    ASSERT_TRUE(c.damaged().empty());
  }

  // Members are initialised in the order they are declared, and both the compositor and the size
  // of states come from face, so face has to stay first.
  Faceplate face;
  Compositor c;
  std::vector<ControlState> states;
  FlatFaceplate plate;
  Pixmap target{842, 448};
};

TEST_F(CompositorTest, StartsAtScaleOneWithEverythingDamaged) {
  EXPECT_EQ(c.frame_size(), (std::pair<int32_t, int32_t>{842, 448}));
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{0, 0, 842, 448}}));
  EXPECT_EQ(render(), (std::vector<PixelRect>{{0, 0, 842, 448}}));
  EXPECT_EQ(target.at(10, 100), PLATE);
  EXPECT_EQ(target.at(410, 280), PAGE_0);
  EXPECT_EQ(target.at(220, 120), PAINT);
}

TEST_F(CompositorTest, DamageKeepsNoRectangleInsideAnother) {
  settle();
  c.damage({10, 10, 5, 5});
  c.damage({11, 11, 2, 2});  // inside: nothing changes
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{10, 10, 5, 5}}));
  c.damage({40, 40, 3, 3});
  c.damage({0, 0, 30, 30});  // contains the first only
  // A new rectangle goes to the end and those it contains drop out, so the order shows what
  // survived: {10, 10, 5, 5} is gone and {40, 40, 3, 3} now leads.
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{40, 40, 3, 3}, {0, 0, 30, 30}}));
  c.damage({0, 0, 50, 50});  // contains both
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{0, 0, 50, 50}}));
  // Columns -5 to 5 are cut to 0 to 5, and rows 440 to 460 are cut to 440 to 448, which leaves {0,
  // 440, 5, 8}.
  c.damage({-5, 440, 10, 20});  // clipped to the frame
  c.damage({900, 0, 10, 10});   // outside: ignored
  c.damage({100, 100, 0, 7});   // empty: ignored
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{0, 0, 50, 50}, {0, 440, 5, 8}}));
}

TEST_F(CompositorTest, DamageMarkFingerprintsTheList) {
  settle();
  EXPECT_EQ(c.damage_mark(), (DamageMark{0, 0}));
  c.damage({1, 2, 3, 4});
  // A rectangle packs into one 64-bit word: x from bit 0, y from bit 16, w from bit 32 and h from
  // bit 48.
  const uint64_t one = 1u ^ (2ull << 16) ^ (3ull << 32) ^ (4ull << 48);
  EXPECT_EQ(c.damage_mark(), (DamageMark{1, one}));
  c.damage({10, 2, 3, 4});
  // The running value is multiplied by 31 before the next rectangle's word is added, so the
  // fingerprint depends on the order of the list as well as its content.
  const uint64_t two = one * 31 + (10u ^ (2ull << 16) ^ (3ull << 32) ^ (4ull << 48));
  EXPECT_EQ(c.damage_mark(), (DamageMark{2, two}));
}

TEST_F(CompositorTest, ScaleOneAndAHalfFrame) {
  settle();
  c.set_scale(1.5f);
  EXPECT_EQ(c.frame_size(), (std::pair<int32_t, int32_t>{1263, 672}));
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{0, 0, 1263, 672}}));
}

TEST_F(CompositorTest, ShowingTheShownPageDamagesNothing) {
  settle();
  c.show_page(0, 0);
  EXPECT_TRUE(damaged().empty());
  c.show_page(0, 1);
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{400, 270, 260, 130}}));
}

TEST_F(CompositorTest, PageSwitchDrawsTheOtherPagesCropAndControls) {
  settle();
  const Pixmap before = target.clone();
  c.show_page(0, 1);
  // settle() may already have run these paints, so the counters go back to zero to count the page
  // switch alone.
  face.paints[1]->calls = face.paints[2]->calls = 0;
  EXPECT_EQ(render(), (std::vector<PixelRect>{{400, 270, 260, 130}}));
  EXPECT_EQ(target.at(410, 280), PAGE_1);
  EXPECT_EQ(target.at(520, 320), PAINT);
  EXPECT_EQ(face.paints[1]->calls, 0);  // the page-0 control stays hidden
  EXPECT_EQ(face.paints[2]->calls, 1);
  EXPECT_TRUE(PixelRect(400, 270, 260, 130).contains(difference(before, target)));
}

TEST_F(CompositorTest, RenderWithoutDamageTouchesNothing) {
  settle();
  Pixmap untouched = filled(842, 448, 0xff010203u);
  EXPECT_TRUE(c.render(untouched, plate, states).empty());
  EXPECT_TRUE(picture_fixture::untouched_outside(untouched, {}, 0xff010203u));
}

TEST_F(CompositorTest, AControlChangeRepaintsOnlyItsRectangle) {
  settle();
  const Pixmap before = target.clone();
  states[1].value = 1;
  // The compositor sees the states only as an argument of render(), so the changed value is
  // announced here to become damage.
  c.damage_control(ControlId{1});
  EXPECT_TRUE(c.will_draw(ControlId{1}));
  EXPECT_FALSE(c.will_draw(ControlId{0}));
  EXPECT_EQ(render(), (std::vector<PixelRect>{{200, 100, 40, 40}}));
  EXPECT_EQ(difference(before, target), (PixelRect{200, 100, 40, 40}));
  EXPECT_EQ(target.at(220, 120), PAINT_HIGH);
  // The widget drew into the damage rectangle grown by one pixel on every side.
  EXPECT_EQ(face.paints[0]->pixmap_size, (PixelRect{0, 0, 42, 42}));
  // The grown rectangle starts at (199, 99), so the faceplate point (200, 100) lands on (1, 1) of
  // the widget's 42 x 42 pixmap.
  EXPECT_EQ(face.paints[0]->last, (Transform{1, 0, 0, 1, -199, -99}));
}

TEST_F(CompositorTest, HiddenPageControlsAreNotDrawn) {
  settle();
  c.damage_control(ControlId{3});
  EXPECT_FALSE(c.will_draw(ControlId{3}));
  EXPECT_TRUE(c.will_draw(ControlId{2}));
  EXPECT_FALSE(c.will_draw(ControlId{99}));
}

TEST_F(CompositorTest, ControlsUnderAnOpaqueOverlayAreNotDamaged) {
  // Without its outer ring the opaque rectangle spans (191, 91) to (249, 149). Control 1 spans
  // (200, 100) to (240, 140), wholly inside, so a change to it could not be seen and adds no
  // damage.
  c.push_overlay(std::make_unique<Cover>(Rect{190, 90, 60, 60}, Rect{190, 90, 60, 60}));
  settle();
  c.damage_control(ControlId{1});
  EXPECT_TRUE(damaged().empty());
  // The opaque rectangle's outer pixel ring does not hide: a control exactly under it repaints.
  c.set_overlays({});
  c.push_overlay(std::make_unique<Cover>(Rect{190, 90, 60, 60}, Rect{200, 100, 40, 40}));
  settle();
  c.damage_control(ControlId{1});
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{200, 100, 40, 40}}));
}

TEST_F(CompositorTest, OverlaysDrawOverControlsAndMergeTheDamageUnderThem) {
  c.push_overlay(std::make_unique<Cover>(Rect{210, 110, 100, 30}));
  EXPECT_EQ(render().size(), 1u);
  EXPECT_EQ(target.at(220, 120), 0xffff00ffu);  // over control 1
  EXPECT_EQ(target.at(205, 105), PAINT);        // control 1 outside the overlay
  c.damage({212, 112, 4, 4});
  c.damage({280, 112, 4, 4});
  c.damage({600, 10, 4, 4});
  c.prepare();
  // The two rectangles under the overlay become their bounding box, x from 212 to 284, so the
  // overlay is drawn for one area instead of two. The rectangle at (600, 10) lies outside the
  // overlay and stays separate.
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{600, 10, 4, 4}, {212, 112, 72, 4}}));
  c.pop_overlay();
  EXPECT_EQ(c.overlay_count(), 0u);
  EXPECT_EQ(damaged().back(), (PixelRect{210, 110, 100, 30}));
  render();
  EXPECT_EQ(target.at(220, 120), PAINT);
}

TEST_F(CompositorTest, TopLayerIsDrawnLast) {
  c.push_overlay(std::make_unique<Cover>(Rect{0, 0, 50, 50}));
  c.set_top(std::make_unique<Cover>(Rect{20, 20, 50, 50}, std::nullopt, 0xff00ff00u));
  render();
  EXPECT_EQ(target.at(30, 30), 0xff00ff00u);
  EXPECT_EQ(target.at(10, 10), 0xffff00ffu);
  c.set_top(nullptr);
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{20, 20, 50, 50}}));
}

TEST_F(CompositorTest, DimmedControlsBlendOverTheirBackground) {
  states[1].dimmed = 1;
  render();
  // (drawn * 102 + saved * 154 + 128) >> 8 per byte
  const auto blend = [](uint32_t d, uint32_t s) { return (d * 102 + s * 154 + 128) >> 8; };
  EXPECT_EQ(target.at(220, 120), pixel(blend(200, 40), blend(100, 50), blend(0, 60), 255));
}

TEST_F(CompositorTest, FourFrameFaderSkinDrawsItsOwnDimmedLook) {
  states[4].value = 0.5f;
  states[4].dimmed = 1;
  render();
  // The dimmed cap frame, not blended; the slot (not the lit track) below it.
  EXPECT_EQ(target.at(308, 140), skin_fixture::frame_colour(3));
  EXPECT_EQ(target.at(308, 160), skin_fixture::frame_colour(0));
}

TEST_F(CompositorTest, BadgeGeometryAndPainting) {
  const Rect six = Compositor::badge_rect("v0.1.7", 448);
  // The six characters add 34.5 to the empty badge's width of 6. The badge keeps 4 units from the
  // left and bottom edges, so its top is at 430.5.
  EXPECT_FLOAT_EQ(six.w, 40.5f);
  EXPECT_EQ(six, (Rect{4, 448 - 4 - 13.5f, 40.5f, 13.5f}));
  EXPECT_FLOAT_EQ(Compositor::badge_rect("", 448).w, 6.0f);
  settle();
  c.set_badge("v0.1.7");
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{six.to_physical(1)}));
  render();
  // Black at alpha 200 over the faceplate around the text; the text in light grey.
  const auto over = [](uint32_t v) { return (v * 55 + 127) / 255; };
  const uint32_t box = target.at(5, 432);
  EXPECT_NEAR(int(weftline_core::pixel_red(box)), int(over(40)), 1);
  EXPECT_NEAR(int(weftline_core::pixel_blue(box)), int(over(60)), 1);
  EXPECT_EQ(target.at(7, 433), pixel(230, 230, 230, 255));  // the v's top-left font pixel
  settle();
  c.set_badge("v0.1.7");
  EXPECT_TRUE(damaged().empty());
  c.set_badge(std::nullopt);
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{six.to_physical(1)}));
}

TEST_F(CompositorTest, StoreBackedCropsAreCutAgainWhenTheStoreMovesOn) {
  settle();
  EXPECT_EQ(target.at(10, 10), pixel(32, 32, 36, 255));  // no picture yet: the fill
  // STORE lives in the library's namespace, not in the fixture, so this advance carries over to
  // later tests in the same process. prepare() then notices it without a render.
  weftline_core::STORE.advance();
  c.prepare();
  EXPECT_EQ(damaged(), (std::vector<PixelRect>{{0, 0, 100, 50}}));
}

TEST_F(CompositorTest, ScaledRenderCoversTheFrame) {
  c.set_scale(1.5f);
  Pixmap big(1263, 672);
  c.render(big, plate, states);
  EXPECT_EQ(big.at(1262, 671), PLATE);
  EXPECT_EQ(big.at(620, 420), PAGE_0);  // the page crop, resized from the 1x variant
}

TEST_F(CompositorTest, ProgrammingErrorsStop) {
  // EXPECT_DEATH runs its statement in a child process, so a stop there leaves this test's
  // compositor usable for the next check. The message is matched as a regular expression, hence
  // the escaped parentheses below.
  EXPECT_DEATH(Compositor::with_widgets(face.layout, {}), "one widget per control is required");
  Pixmap wrong(10, 10);
  EXPECT_DEATH(c.render(wrong, plate, states),
               "render target must match Compositor::frame_size\\(\\)");
  std::vector<ControlState> short_states(2);
  EXPECT_DEATH(c.render(target, plate, short_states), "one state per control");
  EXPECT_DEATH(c.show_page(0, 7), "page group fx has no page 7");
}

// A page group whose pages have no picture at all shows the faceplate instead of stopping: an
// empty raster has no size to cut the group's region from.
TEST(CompositorPages, PagesWithoutPicturesShowTheFaceplate) {
  const std::array<weftline_core::Raster, 2> empty{};
  const std::array<weftline_core::PageGroup, 1> groups = {{{"fx", empty, {400, 270, 260, 130}}}};
  const weftline_core::Layout layout{{}, groups, 842, 448};
  // The layout has no controls, so an empty widget list, and later an empty state list, still
  // meets the rule of one per control.
  Compositor c = Compositor::with_widgets(layout, {});
  FlatFaceplate plate;
  Pixmap target(842, 448);
  c.render(target, plate, {});
  EXPECT_EQ(target.at(500, 300), PLATE);
  c.show_page(0, 1);
  EXPECT_EQ(c.render(target, plate, {}).size(), 1u);
  EXPECT_EQ(target.at(500, 300), PLATE);
}

// Controls outside the frame, with NaN or huge rectangles, and NaN states: drawn as far as they
// can be, never outside the frame.
TEST(CompositorBadInput, OddControlsRenderSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In order: a NaN edge, a rectangle wholly outside the frame, one of 2e9 units that covers it
  // all, one that sticks out at the bottom right corner, and one on a page of group 7 although the
  // layout has no groups.
  const std::array<Control, 5> controls = {{
      {{nan, 10, 10, 10}, "a", nullptr, ControlKind::of(Tag::Knob), {0}, {}},
      {{5000, 5000, 20, 20}, "b", nullptr, ControlKind::of(Tag::Fader), {1}, {}},
      {{-1e9f, -1e9f, 2e9f, 2e9f}, "c", nullptr, ControlKind::of(Tag::Action), {2}, {}},
      {{830, 440, 40, 40}, "d", nullptr, ControlKind::of(Tag::Button), {3}, {}},
      {{10, 10, 20, 20}, "e", nullptr, ControlKind::of(Tag::Knob), {4}, PageRef{7, 3}},
  }};
  const weftline_core::Layout layout{controls, {}, 842, 448};
  std::vector<weftline_core::WidgetPtr> widgets;
  for (const Control& c : controls) widgets.push_back(weftline_core::default_widget(c.kind));
  Compositor c = Compositor::with_widgets(layout, std::move(widgets));
  std::vector<ControlState> states(5, ControlState{nan, nan, 3, 1, 1, 1, 1, 1});
  FlatFaceplate plate;
  for (float scale : {1.0f, 2.0f}) {
    // The scale is set before the target is made because frame_size() follows it: 842 x 448 at
    // scale 1, 1684 x 896 at scale 2.
    c.set_scale(scale);
    Pixmap target(c.frame_size().first, c.frame_size().second);
    c.render(target, plate, states);
    c.damage_control(ControlId{2});
    // No control has this id; the call has to tolerate it instead of indexing past the list.
    c.damage_control(ControlId{60000});
    c.render(target, plate, states);
    EXPECT_FALSE(c.will_draw(ControlId{4}));  // page 3 of a group that does not exist
  }
}

}  // namespace
