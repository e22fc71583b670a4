// The program field: what it shows for the session, when it asks to be repainted, and where it
// paints at 1x and 2x.
#include "weftline/preset_field.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor_fixture.hpp"

namespace {

using namespace editor_fixture;
using weftline::PresetField;
using weftline_core::ControlState;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

// The field has a margin of 10 units on each side of the frame: 10 + 140 + 10 = 160 and 10 + 18 +
// 10 = 38. Paint that strays outside the field therefore still lands on pixels the tests can look
// at.
const Rect FIELD{10, 10, 140, 18};
constexpr int FRAME_W = 160;
constexpr int FRAME_H = 38;

struct Channels {
  int r, g, b, a;
};
Channels channels(uint32_t argb) {
  return {int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255), int(argb >> 24)};
}

// The device pixels that differ between two frames of the same size, as a box (empty: none).
struct Box {
  // The box starts inside out, so the first differing pixel sets all four edges through min and
  // max. The right and bottom edges are inclusive: one pixel at (5, 7) gives x0 = x1 = 5 and y0 =
  // y1 = 7.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};
Box difference(const Pixmap& a, const Pixmap& b) {
  Box box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

class PresetFieldTest : public ::testing::TestWithParam<float> {
 protected:
  PresetFieldTest()
      : linked(link()),
        state(LAYOUT, SPECS, bindings(), std::move(linked.ui)),
        field(weftline_text::ui_text()) {}

  float scale() const { return GetParam(); }
  int px(float logical) const { return static_cast<int>(logical * scale()); }

  // Copies the session into the field before drawing, so a test only has to change the state and
  // render again. With WEFTLINE_PICTURES set, each frame is also written out as a picture; the
  // static counter runs on across tests, so frames from one run get different names.
  Pixmap render(bool hover = false) {
    field.update(state);
    Pixmap pixmap(px(FRAME_W), px(FRAME_H));
    ControlState control;
    control.hover = hover;
    field.draw(pixmap, FIELD, Transform::scale(scale()), control);
    if (const char* dir = std::getenv("WEFTLINE_PICTURES")) {
      static int count = 0;
      weftline_core::write_png(pixmap, std::string(dir) + "/preset_field_" +
                                           std::to_string(int(scale())) + "x_" +
                                           std::to_string(count++) + ".png");
    }
    return pixmap;
  }

  // The order of these members matters: state is built from linked.ui, so linked must be
  // constructed first. The engine end stays in linked.
  Linked linked;
  weftline::EditorState state;
  PresetField field;
};

// The steps build on each other: when the flash expires, "Pad" comes back from the first step.
// Setting the modified mark leaves the text alone but must still ask for a repaint. The second
// update in each round shows that the first one took the change in.
TEST_P(PresetFieldTest, AsksForARepaintOnlyWhenWhatItShowsChanges) {
  field.update(state);  // the first copy
  EXPECT_FALSE(field.update(state));
  EXPECT_EQ(field.shown(), "Init");
  const struct {
    const char* what;
    void (*change)(weftline::PresetSession&);
    std::string shown;
  } steps[] = {
      {"name", [](auto& s) { s.name = "Pad"; }, "Pad"},
      {"modified", [](auto& s) { s.modified = true; }, "Pad"},
      {"flash", [](auto& s) { s.flash = "Saved \u201cPad\u201d"; }, "Saved \u201cPad\u201d"},
      {"flash expired", [](auto& s) { s.flash.reset(); }, "Pad"},
      {"init", [](auto& s) { s.name.reset(); }, "Init"},
  };
  for (const auto& step : steps) {
    step.change(state.session());
    EXPECT_TRUE(field.update(state)) << step.what;
    EXPECT_FALSE(field.update(state)) << step.what;
    EXPECT_EQ(field.shown(), step.shown) << step.what;
  }
}

// The hovered frame is used so that the wash under the pointer is held to the rectangle too, along
// with a name that has to be cut.
TEST_P(PresetFieldTest, PaintsOnlyInsideItsRectangle) {
  state.session().name = "A name far too long to fit into the program field at all";
  const Pixmap frame = render(true);
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const bool inside = x >= px(FIELD.x) && x < px(FIELD.x + FIELD.w) && y >= px(FIELD.y) &&
                          y < px(FIELD.y + FIELD.h);
      if (!inside) {
        ASSERT_EQ(frame.at(x, y), 0u) << x << "," << y;
      }
    }
  }
}

TEST_P(PresetFieldTest, FillsWithTheBackgroundAndLightensItUnderThePointer) {
  state.session().name = "Pad";
  // Between the left arrow and the text.
  const int x = px(FIELD.x + 24);
  // The sample point is (34, 14) in logical units, which is pixel (68, 28) at 2x.
  const int y = px(FIELD.y + 4);
  const Channels rest = channels(render(false).at(x, y));
  EXPECT_EQ(rest.a, 255);
  EXPECT_EQ(rest.r, 24);
  EXPECT_EQ(rest.b, 27);
  const Pixmap hovered = render(true);
  const Channels lit = channels(hovered.at(x, y));
  EXPECT_GT(lit.r, rest.r);
  EXPECT_LT(lit.r, rest.r + 24) << "a faint wash, not a highlight";
  // The arrows are drawn in the text colour at the centres of the step zones.
  const int cy = px(FIELD.y + FIELD.h / 2);
  // The arrow centres lie 8 units in from either end: x = 18 and x = 142 at 1x, on the middle row
  // y = 19.
  EXPECT_GT(channels(hovered.at(px(FIELD.x + 8), cy)).r, 180);
  EXPECT_GT(channels(hovered.at(px(FIELD.x + FIELD.w - 8), cy)).r, 180);
}

// Finds both shapes by comparing frames, so no glyph sizes are needed. Only the mark differs
// between the first two frames; the last one has the mark off and another name, so its difference
// from the first shows where the name is painted.
TEST_P(PresetFieldTest, TheModifiedMarkStandsJustLeftOfTheText) {
  state.session().name = "Pad";
  const Pixmap plain = render();
  state.session().modified = true;
  const Pixmap marked = render();
  const Box mark = difference(plain, marked);
  ASSERT_FALSE(mark.empty());
  state.session().modified = false;
  state.session().name = "";
  const Box name = difference(plain, render());
  ASSERT_FALSE(name.empty());
  // The mark sits within 8 units left of where the name begins, clear of it.
  EXPECT_GE(mark.x0, name.x0 - px(9));
  // x1 is the last column the mark touches, so strictly less means the two share no column.
  EXPECT_LT(mark.x1, name.x0);
  EXPECT_GE(mark.y0, px(FIELD.y));
  EXPECT_LE(mark.y1, px(FIELD.y + FIELD.h));
}

// Swapping a short name for a long message may only change pixels between the step zones. Each
// zone is 16 units wide, so at 1x the changes must lie from x = 26 to x = 134.
TEST_P(PresetFieldTest, LongTextNeverCoversTheArrows) {
  state.session().name = "Pad";
  const Pixmap shortname = render();
  state.session().flash = "Couldn't import: line 1: expected `key = value`, found \"garbage\"";
  const Pixmap longtext = render();
  const Box changed = difference(shortname, longtext);
  ASSERT_FALSE(changed.empty());
  EXPECT_GE(changed.x0, px(FIELD.x + 16));
  EXPECT_LE(changed.x1, px(FIELD.x + FIELD.w - 16));
}

// Runs each test at both scales. The scale is cast to int for the suffix, giving "1x" and "2x",
// because a test name can't hold a decimal point.
INSTANTIATE_TEST_SUITE_P(Scales, PresetFieldTest, ::testing::Values(1.0f, 2.0f),
                         [](const auto& info) { return std::to_string(int(info.param)) + "x"; });

}  // namespace
