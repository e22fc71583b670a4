// Code-drawn widgets: each paints only inside its control, the knob's value shows only there, the
// shape helpers, and bad input.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "picture_fixture.hpp"
#include "weftline_core/code_widgets.hpp"
#include "weftline_core/shapes.hpp"
#include "weftline_core/telemetry.hpp"
#include "weftline_core/widget_factory.hpp"

namespace {

using picture_fixture::difference;
using picture_fixture::filled;
using picture_fixture::untouched_outside;
using weftline_core::ControlKind;
using weftline_core::ControlState;
using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;
using Tag = ControlKind::Tag;

constexpr uint32_t SENTINEL = 0xff123456u;  // an opaque colour no widget paints

// The fields not named here keep their initial values from the braces, so a test has to switch on
// hover, active or selected itself.
ControlState state(float value, float origin = 0, uint16_t steps = 0) {
  ControlState s{};
  s.value = value;
  s.origin = origin;
  s.steps = steps;
  return s;
}

// Gives 48 states: four values times four step counts times three variants. The copy `s` is
// changed in place, so its second push still has hover set, along with active and selected. The
// first variant has its origin at 0.5, the other two at 0.
std::vector<ControlState> states() {
  std::vector<ControlState> all;
  for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
    for (uint16_t steps : {0, 2, 3, 5}) {
      all.push_back(state(v, 0.5f, steps));
      ControlState s = state(v, 0, steps);
      s.hover = 1;
      all.push_back(s);
      s.active = 1;
      s.selected = 1;
      all.push_back(s);
    }
  }
  return all;
}

// The code-drawn widget of every kind, drawn at several scales, positions and states into a larger
// pixmap, changes nothing outside the control's physical rectangle.
TEST(CodeWidgets, PaintOnlyInsideTheirControl) {
  const std::vector<Rect> rects = {{10, 10, 29, 29},       {20.3f, 11.7f, 16, 84.81f},
                                   {7.5f, 3.25f, 17, 35},  {4, 5, 82, 14},
                                   {12.6f, 9.1f, 150, 20}, {9, 9, 13, 13}};
  // The integers 0 to 12 are cast to Tag, so a kind numbered above 12 goes untested until this
  // bound is raised, here and in the two other loops like it.
  for (int tag = 0; tag <= 12; ++tag) {
    auto widget = weftline_core::default_widget(ControlKind::of(static_cast<Tag>(tag)));
    for (float scale : {1.0f, 1.5f, 2.0f}) {
      for (const Rect& rect : rects) {
        const Transform t{scale, 0, 0, scale, 3, 2};
        Pixmap p = filled(int(200 * scale), int(120 * scale), SENTINEL);
        // The states are drawn over one another without clearing in between, so the single check
        // below covers all of them.
        for (const ControlState& s : states()) widget->draw(p, rect, t, s);
        // The control's rectangle is rounded to pixels first and then moved by the transform's
        // offset (3, 2). The offset is in whole pixels, so it can't change the rounding.
        PixelRect inside = rect.to_physical(scale);
        inside.x += 3;
        inside.y += 2;
        ASSERT_TRUE(untouched_outside(p, inside, SENTINEL))
            << "kind " << tag << " at scale " << scale << " rect " << rect.x << "," << rect.y;
      }
    }
  }
}

TEST(CodeWidgets, KnobValueChangesOnlyTheKnob) {
  weftline_core::Knob knob;
  const Rect rect{30.5f, 20.25f, 29, 29};
  for (float scale : {1.0f, 2.0f}) {
    Pixmap low = filled(int(100 * scale), int(80 * scale), SENTINEL);
    // Both pictures start from the same pixels, so a difference between them can only come from
    // the value, 0 against 1.
    Pixmap high = low.clone();
    knob.draw(low, rect, Transform::scale(scale), state(0));
    knob.draw(high, rect, Transform::scale(scale), state(1));
    const PixelRect changed = difference(low, high);
    // Without this check, a knob that ignored its value would leave an empty difference and the
    // containment check would prove nothing.
    EXPECT_FALSE(changed.empty());
    EXPECT_TRUE(rect.to_physical(scale).contains(changed));
  }
}

// By the figures below the travel is 270 degrees, so a hundredth of a degree is about 0.000037 of
// it. The two origins tried, 0.00003 and 0.0001 away from the value, lie on either side of that
// limit.
TEST(CodeWidgets, KnobArcBelowAHundredthOfADegreeIsNotDrawn) {
  weftline_core::Knob knob;
  const Rect rect{0, 0, 29, 29};
  const auto draw = [&](float value, float origin) {
    Pixmap p(58, 58);
    knob.draw(p, rect, Transform::scale(2), state(value, origin));
    return p;
  };
  const Pixmap centred = draw(0.5f, 0.5f);
  // 0.00003 of the travel is 0.008 degrees: no arc; 0.0001 is 0.027 degrees: an arc (a dot).
  EXPECT_TRUE(difference(centred, draw(0.5f, 0.50003f)).empty());
  EXPECT_FALSE(difference(centred, draw(0.5f, 0.5001f)).empty());
  // A bipolar knob at one end draws the arc between origin and value in the accent colour.
  const Pixmap left = draw(0.0f, 0.5f);
  // The 29 unit knob at scale 2 fills the 58 pixel square with its centre at (29, 29), so this
  // pixel is 18 left of the centre and 18 above it.
  const uint32_t on_arc = left.at(11, 11);  // 315 degrees, on the track
  EXPECT_GT(weftline_core::pixel_red(on_arc), 200u);
  EXPECT_LT(weftline_core::pixel_blue(on_arc), 100u);
}

// The limit is half the shorter side: the shape is 60 by 20, so a radius of 1000 must draw the
// same as 10, while 9 must still differ.
TEST(Shapes, RoundedRectRadiusIsClampedToAStadium) {
  const auto fill = [](float radius) {
    Pixmap p(64, 24);
    auto cr = p.context();
    weftline_core::rounded_rect(cr.get(), {2, 2, 60, 20}, radius);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_fill(cr.get());
    return p;
  };
  const Pixmap stadium = fill(1000);
  EXPECT_TRUE(difference(stadium, fill(10)).empty());
  EXPECT_FALSE(difference(stadium, fill(9)).empty());
  EXPECT_EQ(stadium.at(2, 2), 0u);                                 // the corners are cut
  EXPECT_EQ(stadium.at(32, 12), 0xffffffffu);                      // the middle is full
  // The curved end shaves a sliver off this edge pixel, so its alpha is only required to be high,
  // not full.
  EXPECT_GT(weftline_core::pixel_alpha(stadium.at(2, 12)), 200u);  // the ends reach the sides
  // The shape starts at x = 2, so the column just left of it must stay transparent.
  EXPECT_EQ(stadium.at(1, 12), 0u);
  // A negative or NaN radius gives the plain rectangle.
  const Pixmap square = fill(-3);
  EXPECT_EQ(square.at(2, 2), 0xffffffffu);
  EXPECT_TRUE(difference(square, fill(std::numeric_limits<float>::quiet_NaN())).empty());
}

// The expected numbers are the edges rounded outward after scaling and moving. Horizontally, 29 *
// 1.5 - 10 = 33.5 goes down to 33 and 45 * 1.5 - 10 = 57.5 up to 58, a width of 25. Vertically,
// 132.61 goes down to 132 and 319.39 up to 320, a height of 188.
TEST(Shapes, DeviceRectMatchesTheCompositorsRounding) {
  const Rect r{29, 101.74f, 16, 124.52f};
  const PixelRect p = weftline_core::device_rect(r, {1.5, 0, 0, 1.5, -10, -20});
  EXPECT_EQ(p, (PixelRect{33, 132, 25, 188}));
}

TEST(CodeWidgets, BadInputNeverPaintsOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Rect> rects = {
      {nan, 10, 20, 20},  {10, 10, nan, nan}, {-1e9f, -1e9f, 2e9f, 2e9f}, {500, 500, 20, 20},
      {10, 10, -20, -20}, {10, 10, inf, 20},  {-30, -30, 40, 40},         {10, 10, 0, 0}};
  std::vector<ControlState> odd = {state(nan, nan, 3), state(inf, -inf, 65535), state(-5, 7, 1)};
  for (int tag = 0; tag <= 12; ++tag) {
    auto widget = weftline_core::default_widget(ControlKind::of(static_cast<Tag>(tag)));
    for (const Rect& rect : rects) {
      Pixmap p = filled(64, 48, SENTINEL);
      for (ControlState s : odd) {
        s.hover = s.active = s.selected = 1;
        widget->draw(p, rect, Transform::scale(1), s);
        // This draw and the next pair a good rectangle with a NaN or zero transform. The check
        // below still allows paint only inside `rect`, so where that lies off the pixmap, as at
        // (500, 500), a single pixel painted here fails the test.
        widget->draw(p, {10, 10, 20, 20}, {nan, 0, 0, nan, 0, 0}, s);
        widget->draw(p, {10, 10, 20, 20}, Transform::scale(0), s);
      }
      // Clipped to the pixmap because a control may reach past its edges: {-30, -30, 40, 40}
      // leaves only the 10 by 10 corner at the origin.
      const PixelRect inside = rect.to_physical(1).intersect({0, 0, 64, 48});
      ASSERT_TRUE(untouched_outside(p, inside, SENTINEL)) << "kind " << tag << " rect " << rect.x;
    }
  }
}

TEST(WidgetFactory, DefaultWidgetsByKind) {
  // The pointer argument only carries a type and is never dereferenced, so null will do. The cast
  // also succeeds for a class derived from the one named, so this doesn't prove an exact match.
  const auto is = [](Tag tag, auto* type) {
    auto w = weftline_core::default_widget(ControlKind::of(tag));
    return dynamic_cast<decltype(type)>(w.get()) != nullptr;
  };
  using namespace weftline_core;
  EXPECT_TRUE(is(Tag::Knob, (Knob*)nullptr));
  EXPECT_TRUE(is(Tag::Fader, (Fader*)nullptr));
  EXPECT_TRUE(is(Tag::Selector, (Selector*)nullptr));
  EXPECT_TRUE(is(Tag::Toggle, (ToggleSwitch*)nullptr));
  EXPECT_TRUE(is(Tag::Dropdown, (Field*)nullptr));
  EXPECT_TRUE(is(Tag::Preset, (Field*)nullptr));
  EXPECT_TRUE(is(Tag::Action, (Push*)nullptr));
  EXPECT_TRUE(is(Tag::Canvas, (Blank*)nullptr));
  EXPECT_TRUE(is(Tag::Meter, (Meter*)nullptr));
  EXPECT_TRUE(is(Tag::Scope, (Scope*)nullptr));
  EXPECT_TRUE(is(Tag::Tab, (Tab*)nullptr));
  EXPECT_TRUE(is(Tag::Button, (Lamp*)nullptr));
  EXPECT_TRUE(is(Tag::Radio, (Lamp*)nullptr));
  for (int tag = 0; tag <= 12; ++tag) {
    EXPECT_FALSE(
        weftline_core::default_widget(ControlKind::of(static_cast<Tag>(tag)))->draws_dimmed());
  }
}

}  // namespace
