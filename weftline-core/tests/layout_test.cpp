// Faceplate geometry and layout look-ups: physical rectangles, svg ids, page groups.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "weftline_core/geom.hpp"
#include "weftline_core/layout.hpp"

namespace {

using weftline_core::ControlKind;
using weftline_core::PixelRect;
using weftline_core::Rect;

TEST(Rect, ToPhysicalRoundsOutward) {
  struct Case {
    Rect rect;
    float scale;
    PixelRect expected;
  };
  // Both edges are scaled and rounded, and the size is their difference. In the first row x runs
  // from 43.5 to 67.5, which widens to 43 and 68, so w is 25, not 16 * 1.5 = 24. In the last row
  // the edges exceed int32_t and stop at its limits, which leaves no size.
  const std::vector<Case> cases = {
      {{29, 101.74f, 16, 124.52f}, 1.5f, {43, 152, 25, 188}},
      {{0, 0, 842, 448}, 1.0f, {0, 0, 842, 448}},
      {{0.5f, 0.5f, 1, 1}, 1.0f, {0, 0, 2, 2}},
      {{-3.5f, 2, 1, 0}, 2.0f, {-7, 4, 2, 0}},
      {{10, 10, -5, -5}, 1.0f, {10, 10, 0, 0}},  // an inverted rectangle covers nothing
      {{3e9f, -3e9f, 1, 1}, 1.0f,
       {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rect.to_physical(c.scale), c.expected) << c.rect.x << "," << c.rect.y;
  }
}

TEST(Rect, ContainsLeftAndTopEdgesOnly) {
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_TRUE(r.contains(39.99f, 59.99f));
  // The right edge is 10 + 30 = 40 and belongs to the next rectangle, so neighbours that share an
  // edge do not both claim a point on it.
  EXPECT_FALSE(r.contains(40, 30));
  EXPECT_FALSE(r.contains(20, 60));
}

TEST(Layout, SvgIdsNameKindAndControl) {
  weftline_core::Control knob{};
  knob.name = "fine";
  knob.kind = ControlKind::of(ControlKind::Tag::Knob);
  EXPECT_EQ(knob.svg_id(), "knob.fine");
  weftline_core::Control tab = knob;
  tab.name = "fx_1";
  tab.kind = ControlKind::tab(1, "fx");
  EXPECT_EQ(tab.svg_id(), "tab.fx_1");
  weftline_core::Control radio = knob;
  // The copy still has the name "fine", but a radio's id is built from its group and value instead
  // of its name.
  radio.kind = ControlKind::radio(3, "shape");
  EXPECT_EQ(radio.svg_id(), "radio.shape.3");
  EXPECT_EQ(weftline_core::to_string(weftline_core::ControlId{34}), "ControlId(34)");
}

TEST(Layout, PageGroupNeedsTheWholeNameInItsCase) {
  const std::array<weftline_core::PageGroup, 2> groups = {
      weftline_core::PageGroup{"fx", {}, {}}, weftline_core::PageGroup{"fx2", {}, {}}};
  const weftline_core::Layout layout{{}, groups, 842, 448};
  // "fx" is also the start of "fx2", so a prefix match could return the wrong group. The result is
  // the group's index.
  EXPECT_EQ(layout.page_group("fx"), 0);
  EXPECT_EQ(layout.page_group("fx2"), 1);
  EXPECT_EQ(layout.page_group("FX"), std::nullopt);
  EXPECT_EQ(layout.page_group("f"), std::nullopt);
  EXPECT_EQ(layout.page_group(""), std::nullopt);
}

}  // namespace
