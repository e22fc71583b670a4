// Knobs, faders, selectors, toggles and the synced knob driven with control events: sweeps, fine
// drags, wheel steps, resets, press-jumps, undo steps, and input that must never leave the range.
#include "weftline_model/param_binding.hpp"

#include <cmath>
#include <limits>

#include "binding_fixture.hpp"
#include "weftline_model/synced_knob.hpp"

namespace {

using namespace binding_fixture;
using weftline_model::ParamFader;
using weftline_model::ParamKnob;
using weftline_model::ParamSelector;
using weftline_model::ParamToggle;
using weftline_model::SyncedKnob;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST_F(BindingTest, KnobDraggedTwoHundredUnitsSweepsItsRangeAsOneUndoStep) {
  ParamKnob knob(CUTOFF);
  attach(knob, KNOB);
  host_set(CUTOFF, 0.0f);
  drag(knob, 10, -20.0f);  // up
  EXPECT_NEAR(value(CUTOFF), 1.0f, 1e-5f);
  EXPECT_EQ(undo_steps(), 1u);
  drag(knob, 4, 100.0f);  // far beyond the bottom: clamped
  EXPECT_EQ(value(CUTOFF), 0.0f);
  drag(knob, 10, -20.0f, SHIFT);  // fine: a tenth of the range
  EXPECT_NEAR(value(CUTOFF), 0.1f, 1e-5f);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(value(CUTOFF), 0.0f);
}

TEST_F(BindingTest, KnobWheelStepsAHundredthOrOneDetent) {
  ParamKnob knob(CUTOFF);
  attach(knob, KNOB);
  send(knob, Wheel{{}, 0, 1});
  EXPECT_NEAR(value(CUTOFF), 0.51f, 1e-6f);
  send(knob, Wheel{SHIFT, 0, -1});
  EXPECT_NEAR(value(CUTOFF), 0.509f, 1e-6f);
  send(knob, Wheel{{}, 3, 0});  // horizontal only: nothing
  EXPECT_NEAR(value(CUTOFF), 0.509f, 1e-6f);
  EXPECT_EQ(undo_steps(), 2u);

  ParamKnob choice(MODE);
  attach(choice, KNOB);
  send(choice, Wheel{{}, 0, 40});  // any magnitude: one step
  EXPECT_EQ(value(MODE), 1.0f);
  send(choice, Wheel{{}, 0, -0.1f});
  send(choice, Wheel{{}, 0, -0.1f});
  EXPECT_EQ(value(MODE), 0.0f);
}

TEST_F(BindingTest, KnobResetsOnDoubleClickOrWithTheResetModifier) {
  ParamKnob knob(CUTOFF);
  attach(knob, KNOB);
  host_set(CUTOFF, 0.9f);
  send(knob, Click{{}, 1});
  EXPECT_EQ(value(CUTOFF), 0.9f);  // the first click of a pair does nothing
  send(knob, Click{{}, 2});
  EXPECT_EQ(value(CUTOFF), 0.5f);
  EXPECT_EQ(undo_steps(), 1u);
  host_set(CUTOFF, 0.2f);
  send(knob, Click{COMMAND, 1});
  EXPECT_EQ(value(CUTOFF), 0.5f);
  EXPECT_EQ(undo_steps(), 2u);
}

TEST_F(BindingTest, KnobDisplayShowsBipolarOriginAndDetents) {
  ParamKnob pan(PAN);
  attach(pan, KNOB);
  EXPECT_EQ(pan.display(model).value, 0.5f);
  EXPECT_EQ(pan.display(model).origin, 0.5f);
  ParamKnob mode(MODE);
  attach(mode, KNOB);
  host_set(MODE, 2.0f);
  EXPECT_EQ(mode.display(model).steps, 5);
  EXPECT_EQ(mode.display(model).origin, 0.0f);
  EXPECT_EQ(mode.display(model).value, 0.5f);
}

// The fader (40, 0, 16, 84): cap 9.6 high, its top travels 74.4 units.
TEST_F(BindingTest, FaderTrackPressJumpsOnReleaseAndCapPressChangesNothing) {
  ParamFader fader(CUTOFF);
  attach(fader, FADER);
  press_click(fader, 48, 40);  // on the cap at 0.5 (37.2 to 46.8)
  EXPECT_EQ(value(CUTOFF), 0.5f);
  EXPECT_EQ(undo_steps(), 0u);
  send(fader, Press{{}, 48, 10, BUTTON_PRIMARY, 0});
  EXPECT_EQ(value(CUTOFF), 0.5f);  // nothing until the release
  send(fader, Click{{}, 1});
  EXPECT_NEAR(value(CUTOFF), 1.0f - (10.0f - 4.8f) / 74.4f, 1e-5f);
  EXPECT_EQ(undo_steps(), 1u);
  press_click(fader, 48, 200);  // below the track: the bottom
  EXPECT_EQ(value(CUTOFF), 0.0f);
  // A drag cancels a pending jump.
  send(fader, Press{{}, 48, 5, BUTTON_PRIMARY, 0});
  drag(fader, 1, 0.0f);
  send(fader, Click{{}, 1});
  EXPECT_EQ(value(CUTOFF), 0.0f);
}

TEST_F(BindingTest, FaderCapFollowsThePointerOneToOne) {
  ParamFader fader(CUTOFF);
  attach(fader, FADER);
  drag(fader, 2, -18.6f);  // a quarter of the travel each
  EXPECT_NEAR(value(CUTOFF), 1.0f, 1e-5f);
  drag(fader, 1, 74.4f, SHIFT);
  EXPECT_NEAR(value(CUTOFF), 0.9f, 1e-5f);
  send(fader, Click{{}, 2});
  EXPECT_EQ(value(CUTOFF), 0.5f);
  EXPECT_EQ(undo_steps(), 3u);
}

TEST_F(BindingTest, SelectorJumpsAnywhereResetsOnlyWithTheModifierAndWheelsByPosition) {
  ParamSelector selector(POSITION);
  attach(selector, SELECTOR);
  EXPECT_EQ(selector.display(model).steps, 3);
  press_click(selector, 68, 5);  // top: the last position
  EXPECT_EQ(value(POSITION), 2.0f);
  press_click(selector, 68, 60, {}, 2);  // a double click is two jumps, no reset
  EXPECT_EQ(value(POSITION), 1.0f);
  press_click(selector, 68, 5, COMMAND);
  EXPECT_EQ(value(POSITION), 0.0f);
  send(selector, Wheel{{}, 0, 0.2f});
  EXPECT_EQ(value(POSITION), 1.0f);
  send(selector, Wheel{{}, 0, 30});
  EXPECT_EQ(value(POSITION), 2.0f);
  send(selector, Wheel{{}, 0, 30});
  EXPECT_EQ(value(POSITION), 2.0f);
  drag(selector, 1, 200.0f);
  EXPECT_EQ(value(POSITION), 0.0f);
}

TEST_F(BindingTest, SelectorOnAThreeWayToggleSteps) {
  ParamSelector selector(POSITION);
  attach(selector, TOGGLE_3);
  send(selector, Wheel{{}, 0, 1});
  send(selector, Wheel{{}, 0, 1});
  EXPECT_EQ(value(POSITION), 2.0f);
}

TEST_F(BindingTest, ToggleFlipsOnEveryClick) {
  ParamToggle toggle(POWER);
  attach(toggle, TOGGLE_2);
  send(toggle, Press{{}, 85, 5, BUTTON_PRIMARY, 0});
  EXPECT_EQ(value(POWER), 0.0f);  // only the click flips
  send(toggle, Click{{}, 1});
  EXPECT_EQ(value(POWER), 1.0f);
  send(toggle, Click{{}, 2});
  EXPECT_EQ(value(POWER), 0.0f);
  EXPECT_EQ(undo_steps(), 2u);
  EXPECT_EQ(toggle.display(model).steps, 2);
}

class SyncedKnobTest : public BindingTest {
 protected:
  void SetUp() override { attach(knob, KNOB); }
  SyncedKnob knob{TIME, DIVISION, SYNC, LENGTHS};
};

TEST_F(SyncedKnobTest, SweepsTheDivisionsFromShortestToLongest) {
  EXPECT_EQ(std::vector<uint16_t>(knob.division_order().begin(), knob.division_order().end()),
            (std::vector<uint16_t>{1, 0, 2, 3}));
  host_set(SYNC, 1.0f);
  drag(knob, 1, 400.0f);             // all the way down
  EXPECT_EQ(value(DIVISION), 1.0f);  // 1/8
  std::vector<float> seen = {value(DIVISION)};
  send(knob, DragStart{{}, 0, 0});
  for (int i = 0; i < 100; ++i) {
    send(knob, DragMove{{}, 0, -2.0f, 0, 0});
    if (value(DIVISION) != seen.back()) seen.push_back(value(DIVISION));
  }
  send(knob, DragEnd{});
  EXPECT_EQ(seen, (std::vector<float>{1, 0, 2, 3}));
  EXPECT_EQ(value(TIME), 0.25f);  // the free value stays
  EXPECT_EQ(knob.display(model).value, 1.0f);
  EXPECT_EQ(knob.describe(model), "Division  1/1");
  send(knob, Wheel{{}, 0, -5});
  EXPECT_EQ(value(DIVISION), 2.0f);  // one division shorter
  send(knob, Click{{}, 2});
  EXPECT_EQ(value(DIVISION), 0.0f);
}

TEST_F(SyncedKnobTest, WithSyncOffItIsAPlainKnob) {
  drag(knob, 1, -50.0f);
  EXPECT_NEAR(value(TIME), 0.5f, 1e-6f);
  EXPECT_EQ(value(DIVISION), 0.0f);
  EXPECT_FALSE(knob.describe(model));
  // A drag keeps the mode it began in.
  send(knob, DragStart{{}, 0, 0});
  host_set(SYNC, 1.0f);
  send(knob, DragMove{{}, 0, -50.0f, 0, 0});
  send(knob, DragEnd{});
  EXPECT_NEAR(value(TIME), 0.75f, 1e-6f);
  EXPECT_FALSE(model.any_gesture_open());
}

// Events that a broken window or host could send: the value stays a number inside its range.
TEST_F(BindingTest, BadDeltasNeverLeaveTheRange) {
  ParamKnob knob(CUTOFF);
  ParamFader fader(GAIN);
  ParamSelector selector(POSITION);
  SyncedKnob synced(TIME, DIVISION, SYNC, LENGTHS);
  attach(knob, KNOB);
  attach(fader, FADER);
  attach(selector, SELECTOR);
  attach(synced, KNOB);
  for (weftline_model::Binding* b :
       std::initializer_list<weftline_model::Binding*>{&knob, &fader, &selector, &synced}) {
    for (float d : {NaN, INF, -INF, 1e30f, -1e30f}) {
      host_set(SYNC, std::isnan(d) ? 1.0f : 0.0f);
      drag(*b, 3, d);
      send(*b, Wheel{SHIFT, d, d});
      send(*b, Press{{}, d, d, BUTTON_PRIMARY, 0});
      send(*b, Click{{}, 1});
    }
  }
  for (uint32_t r = 0; r < ROWS; ++r) {
    EXPECT_TRUE(value(r) >= SPECS[r].min && value(r) <= SPECS[r].max)
        << SPECS[r].name << " " << value(r);
  }
  EXPECT_FALSE(model.any_gesture_open());
}

}  // namespace
