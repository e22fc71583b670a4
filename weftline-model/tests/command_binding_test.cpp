// Tabs, panel buttons, the program field, preset and level commands, the Described wrapper, the
// controller's routing, and every binding's complaint about a control or parameter it does not fit.
#include "weftline_model/command_binding.hpp"

#include <functional>
#include <memory>

#include "binding_fixture.hpp"
#include "weftline_model/controller.hpp"
#include "weftline_model/param_binding.hpp"
#include "weftline_model/synced_knob.hpp"

namespace {

using namespace binding_fixture;
using namespace weftline_model;

// The request goes out on the press, and the click that follows adds nothing: the queue is
// compared as a whole, so a second ShowTab from the click would fail the test. A tab built with a
// parameter also takes its lit state from it, and params() reports that dependency. A
// default-built tab has none.
TEST_F(BindingTest, TabQueuesShowTabOnPressWithAnyButton) {
  TabButton tab(POWER);
  attach(tab, TAB_1);
  // The secondary button is used on purpose, since a tab must not filter by button.
  send(tab, Press{{}, 460, 5, BUTTON_SECONDARY, 0});
  send(tab, Click{{}, 1});
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{ShowTab{TAB_1}}));
  EXPECT_EQ(tab.display(model).value, 0.0f);
  host_set(POWER, 1.0f);
  EXPECT_EQ(tab.display(model).value, 1.0f);
  EXPECT_EQ(std::vector<uint32_t>(tab.params().begin(), tab.params().end()),
            std::vector<uint32_t>{POWER});
  EXPECT_TRUE(TabButton().params().empty());
}

// Unlike a tab, a panel button waits for the click. Its light comes from the function it was
// given, which receives the model and the parameter list in constructor order, so ps[0] is CUTOFF
// here. Reordering that list would change what the function reads.
TEST_F(BindingTest, PanelButtonOpensItsPanelOnClickAndLightsByItsTest) {
  PanelButton button(
      [](const Model& m, std::span<const uint32_t> ps) { return m.value(ps[0]) > 0.5f; },
      {CUTOFF, PAN});
  attach(button, BUTTON);
  send(button, Press{{}, 105, 5, BUTTON_PRIMARY, 0});
  // requests() only looks at the queue, so this check leaves nothing altered for the
  // take_requests() below.
  EXPECT_TRUE(model.requests().empty());
  send(button, Click{{}, 1});
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{OpenPanel{BUTTON}}));
  // CUTOFF starts at 0.5 and the comparison is strict, so 0.5 > 0.5 leaves the button dark. The
  // 0.75 set below lights it.
  EXPECT_EQ(button.display(model).value, 0.0f);
  host_set(CUTOFF, 0.75f);
  EXPECT_EQ(button.display(model).value, 1.0f);
}

// The program field (172, 11, 140, 18): 16 units at each end step, the middle browses.
TEST_F(BindingTest, ProgramFieldEndsStepAndItsMiddleBrowses) {
  PresetButton field;
  attach(field, PRESET);
  // The rows probe both sides of each border. The field runs from x = 172 to 312, so the left end
  // stops at 172 + 16 = 188 and the right end starts at 312 - 16 = 296. Each zone includes its
  // left border: 187.9 still steps back while 188.0 browses, and 295.9 browses while 296.0 steps
  // forward.
  struct Case {
    float x;
    Request request;
  };
  const Case cases[] = {
      {172.0f, StepPreset{false}}, {187.9f, StepPreset{false}}, {188.0f, Browse{PRESET}},
      {242.0f, Browse{PRESET}},    {295.9f, Browse{PRESET}},    {296.0f, StepPreset{true}},
  };
  for (const Case& c : cases) {
    press_click(field, c.x, 20);
    // Taking the requests also empties the queue, so each row is compared with its own request
    // alone, although the rows share one model and one field.
    EXPECT_EQ(model.take_requests(), std::vector<Request>{c.request}) << c.x;
  }
  // The field reports a default ControlState, so it has no value or steps of its own to draw.
  EXPECT_EQ(field.display(model), ControlState{});
}

// Previous and Next share one request type and differ only in its flag, false for back and true
// for forward. Browse carries the id of the control the command was attached to, so its row
// depends on attaching to ACTION.
TEST_F(BindingTest, PresetCommandsQueueTheirRequestAndDescribeThemselves) {
  struct Case {
    PresetCommandKind command;
    Request request;
    const char* text;
  };
  const Case cases[] = {
      {PresetCommandKind::Save, SavePreset{}, "Save preset"},
      {PresetCommandKind::SaveAs, SaveAs{}, "Save preset as\u2026"},
      {PresetCommandKind::Init, InitPreset{}, "Init: every control to its default"},
      {PresetCommandKind::Random, RandomPreset{}, "Random: a new sound from scratch"},
      {PresetCommandKind::Previous, StepPreset{false}, "Previous preset"},
      {PresetCommandKind::Next, StepPreset{true}, "Next preset"},
      {PresetCommandKind::Browse, Browse{ACTION}, "Browse presets"},
  };
  for (const Case& c : cases) {
    PresetCommand command(c.command);
    attach(command, ACTION);
    // Both events are sent, as in a real click, and exactly one request must result. A command
    // that acted on the press as well would queue two.
    send(command, Press{{}, 125, 5, BUTTON_PRIMARY, 0});
    send(command, Click{{}, 1});
    EXPECT_EQ(model.take_requests(), std::vector<Request>{c.request}) << c.text;
    EXPECT_EQ(command.describe(model), c.text);
  }
}

// The constructor takes label, meter, parameter and target, while MatchLevel holds parameter,
// target and meter: the 1 moves from second place to last. The command only queues the request,
// and the text is built from the label and the target.
TEST_F(BindingTest, LevelCommandMatchesItsMeterAndWritesItsTargetWithTrueSigns) {
  LevelCommand level(std::nullopt, 1, GAIN, -3.0f);
  attach(level, ACTION);
  send(level, Click{{}, 1});
  EXPECT_EQ(model.take_requests(), (std::vector<Request>{MatchLevel{GAIN, -3.0f, 1}}));
  // The minus is the typographic sign U+2212, not an ASCII hyphen, and a whole number prints
  // without decimals, so -3.0f reads as 3 after that sign.
  EXPECT_EQ(level.describe(model),
            "Level so the loudest of the last few seconds peaks at \u22123 dB");
  struct Case {
    std::optional<std::string> label;
    float target;
    const char* text;
  };
  // The rows cover the three signs: a positive target gets a plus, zero gets no sign, and a
  // negative one gets U+2212. A missing label falls back to "Level", as the first row shows.
  const Case cases[] = {
      {std::nullopt, 1.5f, "Level so the loudest of the last few seconds peaks at +1.5 dB"},
      {"Trim", 0.0f, "Trim so the loudest of the last few seconds peaks at 0 dB"},
      {"Out", -0.5f, "Out so the loudest of the last few seconds peaks at \u22120.5 dB"},
  };
  for (const Case& c : cases) {
    // The command is a temporary that is never attached, so describe() must work from the
    // constructor arguments alone.
    EXPECT_EQ(LevelCommand(c.label, 0, GAIN, c.target).describe(model), c.text);
  }
}

// The wrapper takes the text function first and passes the remaining arguments to the wrapped
// binding. Attaching, clicking and display still reach the toggle: the click flips POWER and the
// display keeps its two steps. Only describe() is replaced.
TEST_F(BindingTest, DescribedKeepsEverythingButTheText) {
  Described<ParamToggle> toggle([](const Model&) { return std::optional<std::string>("Says so"); },
                                POWER);
  attach(toggle, TOGGLE_2);
  send(toggle, Click{{}, 1});
  EXPECT_EQ(value(POWER), 1.0f);
  EXPECT_EQ(toggle.describe(model), "Says so");
  EXPECT_EQ(toggle.display(model).steps, 2);
}

// A control id is the index into the bindings vector, so {0} is the knob and {1} the toggle. KNOB
// and TOGGLE_2 only choose which fixture control each binding is attached to and play no part in
// routing.
TEST_F(BindingTest, ControllerRoutesToTheControlsBindingAndDropsUnknownControls) {
  std::vector<std::unique_ptr<Binding>> bindings;
  bindings.push_back(std::make_unique<ParamKnob>(CUTOFF));
  bindings.push_back(std::make_unique<ParamToggle>(POWER));
  Controller controller(std::move(bindings));
  ASSERT_TRUE(controller.binding({0}).attach(CONTROLS[KNOB], SPECS, LAYOUT));
  ASSERT_TRUE(controller.binding({1}).attach(CONTROLS[TOGGLE_2], SPECS, LAYOUT));
  // The toggle is clicked before the wheel turns so that the knob's change is the newest undo step
  // when undo() runs below.
  controller.handle_control(model, {1}, Click{{}, 1});
  // Ten wheel units move a continuous parameter by ten hundredths, from 0.5 to 0.6.
  controller.handle_control(model, {0}, Wheel{{}, 0, 10});
  // Only ids 0 and 1 exist here. The event for 7 must be dropped without touching the model, and
  // the single undo below confirms that it left no step on top of the knob's.
  controller.handle_control(model, {7}, Click{{}, 2});
  EXPECT_EQ(value(POWER), 1.0f);
  EXPECT_NEAR(value(CUTOFF), 0.6f, 1e-6f);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(value(CUTOFF), 0.5f);
}

// Each row builds a binding, attaches it to a control it does not fit and compares the whole
// message, so a change of wording must be made here too. The messages begin with a verb and leave
// out the control's name. SyncedKnob on a fader answers with ParamKnob's message, since its check
// for the control kind is the plain knob's.
TEST(BindingAttach, NamesWhatDoesNotFit) {
  struct Case {
    // A factory is stored rather than a binding, because unique_ptr cannot be copied out of the
    // initializer list that fills the array. It also lets rows of different binding types share
    // one table.
    std::function<std::unique_ptr<Binding>()> make;
    Id control;
    const char* message;
  };
  // The inner lambda captures p by value because it is called after the outer one has returned. A
  // reference would dangle.
  const auto knob = [](uint32_t p) { return [p] { return std::make_unique<ParamKnob>(p); }; };
  const Case cases[] = {
      {[] { return std::make_unique<Unbound>(); }, KNOB,
       "is a knob but is bound with Unbound, which binds only display controls (scope, meter, "
       "canvas). Use the knob's own binding"},
      {knob(CUTOFF), FADER,
       "is a fader but is bound with ParamKnob, which drives knobs. Use the fader's own binding"},
      {knob(POWER), KNOB,
       "uses ParamKnob on param \"Power\", which is discrete (a toggle). ParamKnob needs a "
       "continuous "
       "param; use a selector, toggle or radio control for discrete ones"},
      {knob(99), KNOB, "is bound to param 99 but the param table has only 10 entries"},
      {[] { return std::make_unique<ParamFader>(CUTOFF); }, KNOB,
       "is a knob but is bound with ParamFader, which drives faders. Use the knob's own binding"},
      {[] { return std::make_unique<ParamFader>(POWER); }, FADER,
       "uses ParamFader on param \"Power\", which is discrete (a toggle). ParamFader needs a "
       "continuous param; use a selector, toggle or radio control for discrete ones"},
      {[] { return std::make_unique<ParamSelector>(MODE); }, KNOB,
       "is a knob but is bound with ParamSelector, which drives selectors. Use the knob's own "
       "binding"},
      {[] { return std::make_unique<ParamSelector>(CUTOFF); }, SELECTOR,
       "uses ParamSelector on param \"Cutoff\", which is not stepped. Make it "
       "ParamSpec::choice(..), or use a fader for a continuous param"},
      {[] { return std::make_unique<ParamSelector>(MODE); }, TOGGLE_3,
       "is a toggle with skin \"toggle_3way\" of 3 frames, but param \"Mode\" has 5 positions. "
       "Give "
       "the skin one frame per position, foot first (down, middle, up)"},
      {[] { return std::make_unique<ParamToggle>(POWER); }, KNOB,
       "is a knob but is bound with ParamToggle, which drives toggles and buttons. Use the knob's "
       "own binding"},
      {[] { return std::make_unique<ParamToggle>(POWER); }, TOGGLE_3,
       "has skin \"toggle_3way\" of 3 frames, a 3-way switch, but is bound with ParamToggle, which "
       "flips between two. Bind it with ParamSelector to a stepped param"},
      {[] { return std::make_unique<ParamToggle>(MODE); }, TOGGLE_2,
       "uses ParamToggle on param \"Mode\", which is not a toggle. Make it ParamSpec::toggle(..)"},
      {[] { return std::make_unique<SyncedKnob>(TIME, CUTOFF, SYNC, LENGTHS); }, KNOB,
       "is bound with SyncedKnob over Cutoff, which must be a stepped param with at least one "
       "division, given one length each"},
      {[] {
         // The vector type is spelled out because make_unique cannot deduce it from a bare braced
         // list. DIVISION has 4 positions, so 3 lengths are one too few.
         return std::make_unique<SyncedKnob>(TIME, DIVISION, SYNC, std::vector<float>{1, 2, 3});
       },
       KNOB,
       "is bound with SyncedKnob over Division, which has 4 positions but 3 lengths were given. "
       "Give "
       "one length per division"},
      {[] { return std::make_unique<SyncedKnob>(TIME, DIVISION, SYNC, LENGTHS); }, FADER,
       "is a fader but is bound with ParamKnob, which drives knobs. Use the fader's own binding"},
      {[] { return std::make_unique<TabButton>(); }, BUTTON,
       "is a button but is bound with TabButton, which drives tabs. Use the button's own binding"},
      {[] { return std::make_unique<PanelButton>(nullptr, std::vector<uint32_t>{}); }, KNOB,
       "is a knob but is bound with PanelButton, which opens a panel from a button or action. Make "
       "it button.<name> or action.<name>"},
      {[] { return std::make_unique<PresetButton>(); }, ACTION,
       "is a action but is bound with PresetButton, which drives presets. Use the action's own "
       "binding"},
      {[] { return std::make_unique<PresetCommand>(PresetCommandKind::Save); }, BUTTON,
       "is a button but is bound with PresetCommand, which drives actions. Use the button's own "
       "binding"},
      {[] { return std::make_unique<LevelCommand>(std::nullopt, 1, GAIN, -3.0f); }, PRESET,
       "is a preset but is bound with LevelCommand, which drives actions. Use the preset's own "
       "binding"},
      {[] { return std::make_unique<LevelCommand>(std::nullopt, 1, 99, -3.0f); }, ACTION,
       "sets param 99, which isn't in the table. Give LevelCommand a param of this plugin's"},
      {[] { return std::make_unique<LevelCommand>(std::nullopt, 1, TRIM, -3.0f); }, ACTION,
       "sets Trim, which isn't a linear gain (continuous, from 0 up). Give LevelCommand a gain "
       "param"},
      {[] { return std::make_unique<LevelCommand>(std::nullopt, 1, MODE, -3.0f); }, ACTION,
       "sets Mode, which isn't a linear gain (continuous, from 0 up). Give LevelCommand a gain "
       "param"},
  };
  for (const Case& c : cases) {
    const auto binding = c.make();
    const Status status = binding->attach(CONTROLS[c.control], SPECS, LAYOUT);
    // A wrongly accepted row ends the test here, before error() is read from a successful status.
    // A wrong message below is only recorded, and the remaining rows still run.
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error(), c.message);
  }
}

// The counterpart of the refusals above. A knob accepts MODE, which is stepped, although it
// refuses the toggle POWER. POSITION fits the three-frame toggle because it has three positions,
// where MODE's five do not. PanelButton attaches with a null light function and no parameters, and
// TabButton without a parameter.
TEST(BindingAttach, FitsEveryKindItDrives) {
  struct Case {
    std::function<std::unique_ptr<Binding>()> make;
    Id control;
  };
  const Case cases[] = {
      {[] { return std::make_unique<Unbound>(); }, METER},
      {[] { return std::make_unique<Unbound>(); }, SCOPE},
      {[] { return std::make_unique<Unbound>(); }, CANVAS},
      {[] { return std::make_unique<ParamKnob>(MODE); }, KNOB},
      {[] { return std::make_unique<ParamSelector>(POSITION); }, TOGGLE_3},
      {[] { return std::make_unique<ParamToggle>(POWER); }, BUTTON},
      {[] { return std::make_unique<PanelButton>(nullptr, std::vector<uint32_t>{}); }, ACTION},
      {[] { return std::make_unique<TabButton>(); }, TAB_0},
      {[] { return std::make_unique<LevelCommand>(std::nullopt, 1, GAIN, -3.0f); }, ACTION},
  };
  for (const Case& c : cases) {
    // The binding is a temporary that is gone after this statement, so only the returned status
    // may be used afterwards.
    const Status status = c.make()->attach(CONTROLS[c.control], SPECS, LAYOUT);
    EXPECT_TRUE(status.ok()) << CONTROLS[c.control].svg_id() << ": " << status.error();
  }
}

// A binding may answer KindDefault and leave the choice to resolve_cursor, which picks the shape
// from the control's tag. A concrete shape passes through unchanged, as Text does on a knob.
TEST(BindingCursor, EveryBindingAsksForItsKindsShape) {
  EXPECT_EQ(ParamKnob(CUTOFF).cursor(), CursorShape::KindDefault);
  EXPECT_EQ(resolve_cursor(CursorShape::KindDefault, Tag::Knob), CursorShape::ResizeUpDown);
  EXPECT_EQ(resolve_cursor(CursorShape::KindDefault, Tag::Tab), CursorShape::Hand);
  EXPECT_EQ(resolve_cursor(CursorShape::KindDefault, Tag::Meter), CursorShape::Arrow);
  EXPECT_EQ(resolve_cursor(CursorShape::Text, Tag::Knob), CursorShape::Text);
}

}  // namespace
