// The faceplate's bindings driven through the gesture recognizer: which parameters each control
// shows, knobs, tabs, the synced delay knob, the coupled cutoff faders, the tooltip texts, the
// commands, and raw input that must never push a value out of its range.
#include "zorbel/bindings.hpp"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string>

#include "faceplate_fixture.hpp"
#include "zorbel_engine/effect_vco.hpp"

namespace {

using namespace faceplate_fixture;
namespace row = zorbel_engine::row;
using weftline_model::Request;

// Feeds raw pointer, wheel and key events through the fixture and checks what comes out: parameter
// values, display states, tooltip texts, queued requests and undo steps. Most tests set a start
// value with host() or a drag, make one gesture, then compare with numbers worked out from the
// control's travel. The clock now is moved on by hand where two presses must not be taken for one
// double click.
constexpr Modifiers COMMAND{false, false, true, true};

// Control ids used below, found by their svg ids.
uint16_t id(std::string_view svg_id) { return zorbel::control_named(svg_id).value().value; }
// These ids are looked up before the first test runs. An unknown svg id makes value() throw during
// start-up, which ends the whole program rather than failing one test.
const uint16_t VCO2 = id("fader.vco2");
const uint16_t HIGH_PASS = id("fader.high_pass");
const uint16_t LOW_PASS = id("fader.low_pass");
const uint16_t REPEAT_SPEED = id("fader.repeat_speed");
const uint16_t STOP = id("toggle.stop");
// A control id, not a parameter row: FINE goes to drag() and click(), while row::FINE goes to
// value() and host().
const uint16_t FINE = id("knob.fine");
const uint16_t WIDTH = id("selector.width");
const uint16_t MATRIX = id("button.matrix");
const uint16_t RAND = id("action.rand");
const uint16_t HEADROOM = id("action.headroom");
const uint16_t TUNING = id("toggle.tuning");
const uint16_t FIX = id("toggle.fix");
const uint16_t TAB_CHORUS = id("tab.fx_0");
const uint16_t TAB_DELAY = id("tab.fx_1");
const uint16_t TAB_REVERB = id("tab.fx_2");
const uint16_t DELAY_SYNC = id("toggle.delay_sync");
const uint16_t DELAY_TIME = id("knob.delay_time");
const uint16_t PROGRAM = id("preset.program");

// "High Pass" -> "high_pass", "Delay Ping-Pong" -> "delay_ping_pong".
std::string control_name_of(std::string_view param_name) {
  std::string out;
  for (char c : param_name) {
    out += c == ' ' || c == '-' ? '_' : static_cast<char>(std::tolower(c));
  }
  return out;
}

// Every parameter has a control; a control of one parameter is named after it, or is one of the
// few whose name is the faceplate's own legend; the compound controls show their rows.
TEST_F(FaceplateTest, EveryParameterHasAControlAndEachControlShowsItsOwn) {
  // MOD_LAST is itself a matrix row, hence the + 1.
  std::vector<uint32_t> matrix(row::MOD_LAST - row::MOD_FIRST + 1);
  std::iota(matrix.begin(), matrix.end(), row::MOD_FIRST);
  // The vectors are compared element by element, so the order of the rows counts as well, as in
  // time, division, sync for the delay knob.
  const std::map<std::string_view, std::vector<uint32_t>> named_otherwise = {
      {"fader.vco2", {row::VCO2}},
      {"toggle.delay", {row::DELAY_VIBRATO}},
      {"toggle.cutoff", {row::CUTOFF_VIBRATO}},
      {"button.sync", {row::SYNC}},
      {"button.matrix", matrix},
      {"tab.fx_0", {row::CHORUS_ON}},
      {"tab.fx_1", {row::DELAY_ON}},
      {"tab.fx_2", {row::REVERB_ON}},
      {"knob.delay_time", {row::DELAY_TIME, row::DELAY_DIVISION, row::DELAY_SYNC}},
  };
  std::vector<int> controls_of(zorbel::PARAM_COUNT, 0);
  for (const weftline_core::Control& c : zorbel::CONTROLS) {
    const auto span = state.controller().binding(c.id).params();
    const std::vector<uint32_t> params(span.begin(), span.end());
    // at() throws if a binding names a row beyond the last parameter.
    for (uint32_t p : params) ++controls_of.at(p);
    // The table is asked first. Any other control may show one parameter, which must match its
    // name, or none. A new control with several parameters therefore needs an entry above.
    if (const auto it = named_otherwise.find(c.svg_id()); it != named_otherwise.end()) {
      EXPECT_EQ(params, it->second) << c.svg_id();
    } else if (params.size() == 1) {
      EXPECT_EQ(control_name_of(zorbel::PARAMS[params[0]].name), c.name) << c.svg_id();
    } else {
      EXPECT_TRUE(params.empty()) << c.svg_id();
    }
  }
  for (uint32_t r = 0; r < zorbel::PARAM_COUNT; ++r) {
    // More than one control may show a parameter: the delay sync row belongs to its toggle and to
    // the delay time knob.
    EXPECT_GT(controls_of[r], 0) << zorbel::PARAMS[r].name;
  }
}

TEST_F(FaceplateTest, AKnobDraggedTwoHundredUnitsSweepsItsRangeAndADoubleClickResetsIt) {
  // The range is -1 to 1 over 200 units. From the default 0 the first 100 units reach 1 and the
  // rest is clamped; the next drag goes down 400 to be sure of -1.
  drag(FINE, 200.0f);
  EXPECT_EQ(value(row::FINE), 1.0f);
  drag(FINE, -400.0f);
  EXPECT_EQ(value(row::FINE), -1.0f);
  drag(FINE, 200.0f, 20, {true, false, false, false});  // fine: a tenth of the range
  // A tenth of the speed turns 200 units into 0.1 * 2 = 0.2, so -1 becomes -0.8.
  EXPECT_NEAR(value(row::FINE), -0.8f, 1e-5f);
  const std::size_t steps = state.model().undo_stack().undo_count();
  // Keeps the first press below from pairing with the drag before it. The two presses then follow
  // 100 ms apart.
  now += 1000;
  for (int i = 0; i < 2; ++i) {
    feed(RawEvent::press(now + 100 * i, cx(FINE), cy(FINE)));
    feed(RawEvent::release(now + 100 * i + 20, cx(FINE), cy(FINE)));
  }
  EXPECT_EQ(value(row::FINE), 0.0f);
  // The whole double click adds a single undo step.
  EXPECT_EQ(state.model().undo_stack().undo_count(), steps + 1);
  // Zero lies halfway between -1 and 1, hence 0.5.
  EXPECT_EQ(state.display(ControlId{FINE}).origin, 0.5f);  // bipolar
}

TEST_F(FaceplateTest, TheTuningSwitchStepsThroughItsThreePositions) {
  const auto r = rect(TUNING);
  click_at(cx(TUNING), r.y + 1);  // the top: the last position
  EXPECT_EQ(value(row::TUNING), 2.0f);
  // One notch down moves one position, from 2 to 1.
  feed(RawEvent::wheel(now, cx(TUNING), cy(TUNING), 0, -1));
  EXPECT_EQ(value(row::TUNING), 1.0f);
  EXPECT_EQ(state.display(ControlId{TUNING}).steps, 3);
}

TEST_F(FaceplateTest, TabsShowTheirPageOnPress) {
  feed(RawEvent::press(0, cx(TAB_DELAY), cy(TAB_DELAY)));
  EXPECT_EQ(state.pages()[0], 1);  // before the release
  feed(RawEvent::release(10, cx(TAB_DELAY), cy(TAB_DELAY)));
  EXPECT_EQ(state.display(ControlId{TAB_DELAY}).selected, 1);
  EXPECT_EQ(state.display(ControlId{TAB_CHORUS}).selected, 0);
  // The page is changed within the editor state, so nothing is queued for others to carry out.
  EXPECT_TRUE(requests.empty());
}

TEST_F(FaceplateTest, TheSyncedDelayKnobSweepsTheDivisionsShortestFirst) {
  // Brings up the delay page, where the next two controls sit.
  click(TAB_DELAY);
  click(DELAY_SYNC);
  ASSERT_EQ(value(row::DELAY_SYNC), 1.0f);
  // Longer than the full sweep, so the knob ends at its lowest position wherever it started.
  drag(DELAY_TIME, -300.0f);
  std::vector<std::string> seen;
  const auto label = [&] {
    return std::string(zorbel::DELAY_DIVISION_LABELS[std::lround(value(row::DELAY_DIVISION))]);
  };
  seen.push_back(label());
  now += 1000;
  feed(RawEvent::press(now, cx(DELAY_TIME), cy(DELAY_TIME)));
  // One unit per move, so no division can be jumped over, and 250 moves run past the 200-unit
  // sweep to reach the last one.
  for (int i = 1; i <= 250; ++i) {
    feed(RawEvent::move(now + i, cx(DELAY_TIME), cy(DELAY_TIME) - static_cast<float>(i)));
    // Stores a label when it changes, so a division visited twice would show up twice.
    if (label() != seen.back()) seen.push_back(label());
  }
  feed(RawEvent::release(now + 300, cx(DELAY_TIME), 0));
  // Sorted by length, not by the number in the label: 1/16T is 1/24 of a whole note and 1/32. is
  // 3/64, so the dotted 1/32 comes later.
  EXPECT_EQ(seen, (std::vector<std::string>{"1/32T", "1/32", "1/16T", "1/32.", "1/16", "1/8T",
                                            "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/2T", "1/4.",
                                            "1/2", "1/1T", "1/2.", "1/1", "1/1."}));
  EXPECT_EQ(state.describe(ControlId{DELAY_TIME}), "Delay Division  1/1.");
  const float time = value(row::DELAY_TIME);
  click(DELAY_SYNC);
  drag(DELAY_TIME, 20.0f);  // sync off: the free time
  EXPECT_GT(value(row::DELAY_TIME), time);
  // The stored value 1 is "1/1.", though the knob shows it at the very end. The row's own order is
  // thus not the order of the sweep.
  EXPECT_EQ(value(row::DELAY_DIVISION), 1.0f);  // "1/1." stays
}

// Fader (329 or 369, 98.1, 16, 84.81): cap 9.6, travel 75.21 units for the 0-10 range.
constexpr float UNITS_PER_STEP = 7.521f;

TEST_F(FaceplateTest, WithFixOnTheCutoffFadersMoveTogetherUntilOneHitsItsEndAndUndoAsOne) {
  host(row::HIGH_PASS, 2.0f);
  host(row::LOW_PASS, 6.0f);
  click(FIX);
  const std::size_t steps = state.model().undo_stack().undo_count();
  // Two steps up for both: 2 to 4 and 6 to 8, with the distance of 4 kept.
  drag(HIGH_PASS, 2 * UNITS_PER_STEP);
  EXPECT_NEAR(value(row::HIGH_PASS), 4.0f, 1e-3f);
  EXPECT_NEAR(value(row::LOW_PASS), 8.0f, 1e-3f);
  drag(HIGH_PASS, 10 * UNITS_PER_STEP);  // the low-pass stops at its maximum, the high-pass with it
  // Ten steps are asked for, but the low-pass has 2 left from 8 to 10. Both move by 2, so the
  // high-pass goes from 4 to 6.
  EXPECT_NEAR(value(row::HIGH_PASS), 6.0f, 1e-3f);
  EXPECT_EQ(value(row::LOW_PASS), 10.0f);
  // Two drags make two steps, though each changed two parameters.
  EXPECT_EQ(state.model().undo_stack().undo_count(), steps + 2);
  ASSERT_TRUE(state.undo());
  EXPECT_NEAR(value(row::HIGH_PASS), 4.0f, 1e-3f);
  EXPECT_NEAR(value(row::LOW_PASS), 8.0f, 1e-3f);
  // A press on the track moves the pair as one step too.
  click_at(cx(LOW_PASS), rect(LOW_PASS).y + rect(LOW_PASS).h - 1);  // the low-pass to 0: limited
  // Going from 8 to 0 asks for -8, but the high-pass can give only 4 before it reaches 0. Both
  // move by -4, so the low-pass rests at 4.
  EXPECT_NEAR(value(row::LOW_PASS), 4.0f, 1e-3f);
  EXPECT_NEAR(value(row::HIGH_PASS), 0.0f, 1e-3f);
  ASSERT_TRUE(state.undo());
  EXPECT_NEAR(value(row::HIGH_PASS), 4.0f, 1e-3f);
  EXPECT_NEAR(value(row::LOW_PASS), 8.0f, 1e-3f);
}

TEST_F(FaceplateTest, WithStopOnTheCutoffFadersPushEachOtherButNeverCross) {
  // The numbers below depend on these defaults: the stop switch on and the fix switch off.
  ASSERT_EQ(value(row::STOP), 1.0f);
  ASSERT_EQ(value(row::FIX), 0.0f);
  host(row::HIGH_PASS, 3.0f);
  host(row::LOW_PASS, 7.0f);
  drag(LOW_PASS, -6 * UNITS_PER_STEP);  // down to 1: pushes the high-pass down with it
  EXPECT_NEAR(value(row::LOW_PASS), 1.0f, 1e-3f);
  // The low-pass goes from 7 to 1, below the high-pass at 3, which is taken along to 1.
  EXPECT_NEAR(value(row::HIGH_PASS), 1.0f, 1e-3f);
  // One undo brings back both faders, including the one that was pushed.
  ASSERT_TRUE(state.undo());
  EXPECT_NEAR(value(row::LOW_PASS), 7.0f, 1e-3f);
  EXPECT_NEAR(value(row::HIGH_PASS), 3.0f, 1e-3f);
  drag(HIGH_PASS, 5 * UNITS_PER_STEP);  // up to 8: pushes the low-pass up
  // The high-pass goes from 3 to 8 and takes the low-pass along from 7.
  EXPECT_NEAR(value(row::LOW_PASS), 8.0f, 1e-3f);
  click(STOP);
  drag(HIGH_PASS, -8 * UNITS_PER_STEP);
  drag(LOW_PASS, -8 * UNITS_PER_STEP);  // neither switch: each on its own
  EXPECT_NEAR(value(row::HIGH_PASS), 0.0f, 1e-3f);
  EXPECT_NEAR(value(row::LOW_PASS), 0.0f, 1e-3f);
}

TEST_F(FaceplateTest, TooltipsSayWhatTheControlsDo) {
  // A row value of 2 means 3 voices: 16 / 3 gives 5 stacks and 1 voice over.
  host(row::WIDTH, 2.0f);
  EXPECT_EQ(state.describe(ControlId{WIDTH}), "Width  5 stacks of 3 voices, 1 dark");
  host(row::MODE, 1.0f);
  EXPECT_EQ(state.describe(ControlId{WIDTH}), "Width  1 stack of 3 voices, 13 dark (SOLO)");
  host(row::WIDTH, 15.0f);
  EXPECT_EQ(state.describe(ControlId{WIDTH}), "Width  1 stack of 16 voices (SOLO)");
  host(row::MODE, 0.0f);
  host(row::WIDTH, 0.0f);
  EXPECT_EQ(state.describe(ControlId{WIDTH}), "Width  16 stacks of 1 voice");

  // The defaults have one active slot, and switching off slot 0 below brings the count to 0. The
  // button's display value goes from 1 to 0 with it.
  EXPECT_EQ(state.describe(ControlId{MATRIX}), "Matrix  1 slot active");
  EXPECT_EQ(state.display(ControlId{MATRIX}).value, 1.0f);
  host(zorbel::mod_slot_row(0, zorbel::ModField::On), 0.0f);
  EXPECT_EQ(state.describe(ControlId{MATRIX}), "Matrix  0 slots active");
  EXPECT_EQ(state.display(ControlId{MATRIX}).value, 0.0f);
  for (uint32_t s : {2u, 5u}) host(zorbel::mod_slot_row(s, zorbel::ModField::On), 1.0f);
  EXPECT_EQ(state.describe(ControlId{MATRIX}), "Matrix  2 slots active");
  click(MATRIX);
  // A click leaves a request carrying the control's id; opening the panel is left to whoever takes
  // the requests.
  EXPECT_EQ(requests, (std::vector<Request>{weftline_model::OpenPanel{MATRIX}}));

  host(row::TUNING, 1.0f);
  host(row::VCO2, 0.5f);
  // The expected interval text comes from the engine's own describe(), so this checks that tuning
  // 1 is read as Just and that the name is put in front.
  EXPECT_EQ(state.describe(ControlId{VCO2}),
            "VCO 2  " + zorbel_engine::describe(zorbel_engine::Tuning::Just, 0.5));

  host(row::REPEAT_SPEED, 0.0f);
  const auto free = state.describe(ControlId{REPEAT_SPEED});
  // With sync off the text is the parameter's own format. With sync on, the same position 0 reads
  // as a division instead.
  EXPECT_EQ(free, "Repeat Speed  " + zorbel::PARAMS[row::REPEAT_SPEED].format(0.0f));
  host(row::SYNC, 1.0f);
  EXPECT_EQ(state.describe(ControlId{REPEAT_SPEED}), "Repeat Speed  4/1");
  host(row::REPEAT_SPEED, 1.0f);
  EXPECT_EQ(state.describe(ControlId{REPEAT_SPEED}), "Repeat Speed  1/32T");
}

TEST_F(FaceplateTest, CommandsQueueTheirRequests) {
  click(RAND);
  click(HEADROOM);
  // Near the left edge of the program field a click steps through the presets, while the click at
  // its centre opens the browser.
  click_at(rect(PROGRAM).x + 2, cy(PROGRAM));
  click(PROGRAM);
  EXPECT_EQ(requests,
            (std::vector<Request>{
                weftline_model::RandomPreset{}, weftline_model::MatchLevel{row::GAIN, -3.0f, 1},
                weftline_model::StepPreset{false}, weftline_model::Browse{PROGRAM}}));
  // The text uses the real minus sign U+2212, so an ASCII hyphen would not match.
  EXPECT_EQ(state.describe(ControlId{HEADROOM}),
            "Level so the loudest of the last few seconds peaks at \u22123 dB");
}

// Raw input a broken window could send: positions far outside or not numbers, absurd wheels, keys
// nobody knows. Nothing may stop, and every value stays a number inside its range.
TEST_F(FaceplateTest, BadRawInputIsIgnoredOrClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (uint16_t c = 0; c < zorbel::CONTROLS.size(); ++c) {
    // A press on a tab would change the effect page in the middle of the loop.
    if (c == MATRIX || c == TAB_CHORUS || c == TAB_DELAY || c == TAB_REVERB) continue;
    const float x = cx(c);
    const float y = cy(c);
    now += 1000;
    feed(RawEvent::press(now, x, y, 0, COMMAND));
    feed(RawEvent::move(now + 1, x, -1e30f));
    feed(RawEvent::move(now + 2, nan, y));
    feed(RawEvent::move(now + 3, x, 1e30f));
    feed(RawEvent::release(now + 4, nan, nan));
    // Both wheel axes get the same value, whether NaN, infinite or merely huge.
    for (float d : {nan, inf, -inf, 1e9f, -1e9f}) feed(RawEvent::wheel(now + 5, x, y, d, d));
    feed(RawEvent::key_named(now + 6, "NoSuchKey", true));
    // The bytes FF and FE occur in no valid UTF-8 text, so this key name can't be decoded.
    feed(RawEvent::key_named(now + 6, "\xFF\xFE", true));
    feed(RawEvent::press(now + 7, -5000, 1e38f));
    feed(RawEvent::release(now + 8, inf, -inf));
  }
  for (uint32_t r = 0; r < zorbel::PARAM_COUNT; ++r) {
    const auto& spec = zorbel::PARAMS[r];
    // Comparisons with NaN are false, so this also fails for a value that is no longer a number.
    EXPECT_TRUE(value(r) >= spec.min && value(r) <= spec.max) << spec.name << " = " << value(r);
  }
  // The releases above came with NaN or infinite positions and must still have ended their
  // gestures.
  EXPECT_FALSE(state.model().any_gesture_open());
  EXPECT_EQ(recognizer.state(), weftline_core::GestureRecognizer::State::Idle);
}

}  // namespace
