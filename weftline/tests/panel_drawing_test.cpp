/*
 * Checks the helpers that panels are drawn with: the placement of a panel over its anchor by plain
 * arithmetic, the painting by looking at pixels. A painting test fills a Picture with the
 * backdrop, lets a helper draw through its pixmap and transform, then probes it in logical units,
 * so the same coordinates hold at any scale. A pixel still equal to the backdrop means that
 * nothing was painted there.
 */
#include "weftline/panel_drawing.hpp"

#include <gtest/gtest.h>

#include "panel_pictures.hpp"
#include "weftline/theme.hpp"

namespace weftline {
namespace {

using panel_pictures::BACKDROP;
using panel_pictures::Picture;
using weftline_core::pixel_blue;
using weftline_core::pixel_green;
using weftline_core::pixel_red;
using weftline_core::Rect;

TEST(CentredOver, CentresOnTheAnchorAndStaysInsideTheArea) {
  struct Case {
    const char* what;
    Rect anchor;
    float w, h, area_w, area_h;
    Rect expected;
  };
  // Traced for the right edge: the anchor's centre 835 less half of 100 gives 785, which is pulled
  // back to 842 - 100 - 2 = 740. When the panel is larger than the area, the left or top margin of
  // 2 wins over that limit. Positions are rounded, 80.8 to 81, and the size stays as given.
  const Case cases[] = {
      {"centred", {100, 100, 20, 20}, 60, 40, 842, 448, {80, 90, 60, 40}},
      {"whole units", {100.3f, 100.6f, 21, 21}, 60, 40, 842, 448, {81, 91, 60, 40}},
      {"left edge", {0, 200, 10, 10}, 100, 40, 842, 448, {2, 185, 100, 40}},
      {"right edge", {830, 200, 10, 10}, 100, 40, 842, 448, {740, 185, 100, 40}},
      {"bottom edge", {400, 440, 10, 8}, 100, 40, 842, 448, {355, 406, 100, 40}},
      {"area narrower than the panel", {50, 50, 10, 10}, 300, 40, 200, 448, {2, 35, 300, 40}},
      {"area lower than the panel", {50, 50, 10, 10}, 40, 300, 200, 100, {35, 2, 40, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centred_over(c.anchor, c.w, c.h, c.area_w, c.area_h), c.expected) << c.what;
  }
}

TEST(PanelDrawing, OutlineLiesInsideItsRectangle) {
  for (float scale : {1.0f, 2.0f}) {
    Picture pic(40, 40, scale);
    // 1 / scale is one physical pixel at both scales. Full white at (20, 10) means the stroke
    // covers the first row inside the edge and does not straddle it.
    outline_in(pic.pixmap, pic.transform, {10, 10, 20, 20}, {1, 1, 1, 1}, 1.0f / scale);
    EXPECT_FALSE(pic.touched({0, 0, 40, 10})) << scale;
    EXPECT_FALSE(pic.touched({0, 0, 10, 40})) << scale;
    EXPECT_FALSE(pic.touched({30, 0, 10, 40})) << scale;
    EXPECT_FALSE(pic.touched({0, 30, 40, 10})) << scale;
    EXPECT_EQ(pic.at(20, 10), weftline_core::pixel(255, 255, 255, 255)) << scale;
    EXPECT_EQ(pic.at(20, 20), BACKDROP) << "the inside stays open";
  }
}

TEST(PanelDrawing, PrimaryButtonIsFilledAndHoverWashesAPlainOne) {
  const auto ui = weftline_text::ui_text();
  const Rect r{10, 10, 72, 22};
  Picture plain(100, 40, 2), hovered(100, 40, 2), primary(100, 40, 2);
  button(plain.pixmap, plain.transform, ui, "Cancel", r, false, false);
  button(hovered.pixmap, hovered.transform, ui, "Cancel", r, true, false);
  button(primary.pixmap, primary.transform, ui, "Save", r, false, true);

  // (14, 21) is inside the button but left of its label, so it shows only the fill or the wash.
  EXPECT_EQ(plain.at(14, 21), BACKDROP);
  EXPECT_GT(pixel_red(hovered.at(14, 21)), pixel_red(BACKDROP)) << "the wash lightens";
  const uint32_t p = primary.at(14, 21);
  EXPECT_GT(pixel_red(p), pixel_green(p) + 60) << "the selected red";
  EXPECT_TRUE(plain.touched({30, 14, 40, 14})) << "the label is drawn";
  EXPECT_FALSE(plain.touched({0, 0, 100, 9.5f})) << "nothing above the button";
  plain.keep("button_plain");
  primary.keep("button_primary");
}

TEST(PanelDrawing, LabelIsClippedToItsRectangle) {
  const auto ui = weftline_text::ui_text();
  Picture pic(200, 40, 2);
  label(pic.pixmap, pic.transform, ui, "A label far too long for its box", {10, 10, 40, 18}, 12,
        {1, 1, 1, 1});
  EXPECT_TRUE(pic.touched({10, 10, 40, 18}));
  EXPECT_FALSE(pic.touched({50, 0, 150, 40}));
  EXPECT_FALSE(pic.touched({0, 0, 200, 10}));
}

TEST(PanelDrawing, CloseCrossBrightensWhenHovered) {
  const Rect r{10, 10, 20, 20};
  Picture rest(40, 40, 2), hover(40, 40, 2);
  draw_close(rest.pixmap, rest.transform, r, false);
  draw_close(hover.pixmap, hover.transform, r, true);
  EXPECT_NE(rest.at(20, 20), BACKDROP) << "the cross meets in the middle";
  EXPECT_GT(pixel_blue(hover.at(20, 20)), 200u);
  EXPECT_LT(pixel_blue(rest.at(20, 20)), pixel_blue(hover.at(20, 20)));
  // (12, 20) is inside the rectangle but off the arms of the cross, so only the hover wash can
  // change it.
  EXPECT_EQ(rest.at(12, 20), BACKDROP) << "no wash at rest";
  EXPECT_NE(hover.at(12, 20), BACKDROP);
  hover.keep("close_hovered");
}

TEST(PanelDrawing, DotsAreThreeMarksFourUnitsApart) {
  Picture pic(40, 20, 2);
  dots(pic.pixmap, pic.transform, {1, 1, 1, 1}, 20, 10);
  for (float x : {16.0f, 20.0f, 24.0f}) EXPECT_NE(pic.at(x, 10), BACKDROP) << x;
  // The gaps stay open, so each dot reaches less than 2 units from its centre.
  for (float x : {18.0f, 22.0f}) EXPECT_EQ(pic.at(x, 10), BACKDROP) << x;
}

TEST(PanelDrawing, FramesPaintWithTheCurrentTheme) {
  Theme blue;
  // Only the background differs from the default theme, so the probe at the centre tells which
  // theme was current during the drawing.
  blue.colours[static_cast<std::size_t>(ThemeColour::Background)] = {0, 0, 255, 255};
  Picture outside(40, 40, 1), inside(40, 40, 1);
  fill_frame(outside.pixmap, outside.transform, {5, 5, 30, 30});
  theme::with(blue, [&] { fill_frame(inside.pixmap, inside.transform, {5, 5, 30, 30}); });
  EXPECT_EQ(outside.at(20, 20), weftline_core::pixel(24, 24, 27, 255));
  EXPECT_EQ(inside.at(20, 20), weftline_core::pixel(0, 0, 255, 255));
}

}  // namespace
}  // namespace weftline
