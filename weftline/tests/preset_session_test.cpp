// The editor's preset operations: loading, Init, stepping, Random and saving into the user store.
#include <gtest/gtest.h>

#include <algorithm>

#include "preset_fixture.hpp"

namespace {

using weftline_presets::RandomPatch;
using weftline_presets::Rng;
using weftline_presets::Seed;
using namespace preset_fixture;
using weftline_bridge::ParamValue;
using weftline_model::Preset;
using weftline_presets::Place;
using weftline_presets::PresetPath;

// In the order of the model's indices, which run one below the numbers in preset texts: p1 is
// index 0 and p4 is index 3.
const std::vector<float> DEFAULTS = {0.5f, 0.0f, 0.0f, 1.0f};

// Two parameters are moved first, at index 0 and index 2, and the preset mentions neither. Both
// must go back to their defaults, which shows that a load doesn't just lay its values over the
// current ones.
TEST_F(PresetTest, LoadResetsEverythingThenAppliesThePresetAsOneUndoStep) {
  turn(0.9f);
  state.edit([](weftline_model::Edit& e) {
    e.begin(2);
    e.set(2, 2.0f);
    e.end(2);
  });
  drain(linked.engine);
  ASSERT_TRUE(state.session().modified);

  Preset preset;
  preset.name = "Soft";
  preset.comment = "quiet";
  // The key is the preset number and not the index, so this sets index 3 to 3.0.
  preset.values = {{4, 3.0f}};
  state.load_preset(preset);

  EXPECT_EQ(values(), (std::vector<float>{0.5f, 0.0f, 0.0f, 3.0f}));
  const auto events = drain(linked.engine);
  ASSERT_FALSE(events.empty());
  // The engine must hear of the two resets as well as the loaded value. The search accepts any
  // order and further events; index 1 stayed at 0 throughout, so nothing is asked of it.
  for (const auto& expected : {ParamValue{0, 0.5f}, ParamValue{2, 0.0f}, ParamValue{3, 3.0f}}) {
    EXPECT_NE(std::find(events.begin(), events.end(), weftline_bridge::EngineEvent{expected}),
              events.end());
  }
  EXPECT_EQ(state.session().name, "Soft");
  EXPECT_EQ(state.session().comment, "quiet");
  EXPECT_FALSE(state.session().modified);
  EXPECT_FALSE(state.session().loading);
  EXPECT_TRUE(state.take_refresh_all());

  // One undo brings back 0.9 and 2.0 together with the old value at index 3. Had the load been
  // recorded parameter by parameter, only part of this would return.
  ASSERT_TRUE(state.undo());
  EXPECT_EQ(values(), (std::vector<float>{0.9f, 0.0f, 2.0f, 1.0f}));
}

// Level goes from 0.5 to 0.8 by the drag, to 0.3 by the load and to 0.6 by the rest of the drag.
// Undo stops at 0.3 and then 0.5, so 0.8 is not a stop of its own, and two redos lead back to 0.6.
TEST_F(PresetTest, ADragUnderWayGoesOnFromTheLoadedValueAsAStepOfItsOwn) {
  // There is a begin but no end, which leaves the gesture open across the load.
  state.edit([](weftline_model::Edit& e) {
    e.begin(0);
    e.set(0, 0.8f);
  });
  Preset preset;
  preset.values = {{1, 0.3f}};
  state.load_preset(preset);
  ASSERT_TRUE(state.model().gesture(0).open()) << "the drag still holds its parameter";
  // No second begin is needed, as the gesture opened before the load still holds the parameter.
  state.edit([](weftline_model::Edit& e) {
    e.set(0, 0.6f);
    e.end(0);
  });

  ASSERT_TRUE(state.undo());
  EXPECT_EQ(values()[0], 0.3f) << "the rest of the drag";
  ASSERT_TRUE(state.undo());
  EXPECT_EQ(values()[0], 0.5f) << "the load, with the drag's first part";
  ASSERT_TRUE(state.redo());
  ASSERT_TRUE(state.redo());
  EXPECT_EQ(values()[0], 0.6f);
}

TEST_F(PresetTest, ModifiedMarkFollowsEditsLoadsAndSaves) {
  state.init_preset();
  EXPECT_FALSE(state.session().modified);
  turn(0.7f);
  EXPECT_TRUE(state.session().modified);
  ASSERT_TRUE(state.write_user_preset("Mine", std::nullopt));
  EXPECT_TRUE(state.session().modified) << "saving keeps the mark";
  // Mine is the last preset in the walk, so this step wraps round to a factory preset, and loading
  // that takes the mark off.
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_FALSE(state.session().modified);
}

TEST_F(PresetTest, InitClearsNameCommentAndPlace) {
  // Stepping from the initial state loads Deep, the one factory preset with a comment, so there is
  // a name, a comment and a place for Init to clear.
  ASSERT_TRUE(state.step_preset(true));
  ASSERT_EQ(state.session().comment, "low");
  turn(0.8f);
  state.init_preset();
  EXPECT_EQ(values(), DEFAULTS);
  EXPECT_EQ(state.session().name, std::nullopt);
  EXPECT_EQ(state.session().comment, std::nullopt);
  EXPECT_EQ(state.session().place, std::nullopt);
  EXPECT_EQ(state.current_preset_text().first, "Init");
}

struct StepCase {
  // Also used as the name of the test case, so it has to be unique and made of letters and digits
  // only.
  const char* what;
  std::vector<std::pair<std::optional<std::string>, std::string>> user;  // presets in the store
  std::optional<std::pair<Place, std::string>> from;                     // none: after Init
  bool forward;
  Place place;
  std::string name;
};

class StepTest : public PresetTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, LandsOnTheExpectedPreset) {
  const StepCase& c = GetParam();
  for (const auto& [folder, name] : c.user) put(folder, name, 0.6f);
  state.init_preset();
  // The current preset is written straight into the session without a load. This lets a case start
  // from a preset that the store doesn't have.
  if (c.from) {
    state.session().place = c.from->first;
    state.session().name = c.from->second;
  }
  ASSERT_TRUE(state.step_preset(c.forward));
  EXPECT_EQ(state.session().place, c.place);
  EXPECT_EQ(state.session().name, c.name);
}

// With the factory list in front, the walk is Deep, Round, Wide, Top, Alpha, beta and then Deep
// again.
const std::vector<std::pair<std::optional<std::string>, std::string>> USER = {
    {std::nullopt, "Top"}, {"Keys", "Alpha"}, {"Keys", "beta"}};

// A current preset that isn't found at its place is treated like Init: forward begins at the first
// of the walk and backward at the last. With an empty store, the last one is Wide from the factory
// list.
INSTANTIATE_TEST_SUITE_P(
    Places, StepTest,
    ::testing::Values(StepCase{"InitForwardGivesTheFirstFactoryPreset", USER, std::nullopt, true,
                               Place::factory("Bass"), "Deep"},
                      StepCase{"InitBackwardGivesTheLastUserPreset", USER, std::nullopt, false,
                               Place::user("Keys"), "beta"},
                      StepCase{"InitBackwardWithAnEmptyStoreGivesTheLastFactoryPreset",
                               {},
                               std::nullopt,
                               false,
                               Place::factory("Pad"),
                               "Wide"},
                      StepCase{"ForwardCrossesCategories",
                               USER,
                               {{Place::factory("Bass"), "Round"}},
                               true,
                               Place::factory("Pad"),
                               "Wide"},
                      StepCase{"ForwardGoesFromFactoryToTheUserTopLevel",
                               USER,
                               {{Place::factory("Pad"), "Wide"}},
                               true,
                               Place::user(),
                               "Top"},
                      StepCase{"ForwardFromTheLastUserPresetWraps",
                               USER,
                               {{Place::user("Keys"), "beta"}},
                               true,
                               Place::factory("Bass"),
                               "Deep"},
                      StepCase{"BackwardFromTheFirstWraps",
                               USER,
                               {{Place::factory("Bass"), "Deep"}},
                               false,
                               Place::user("Keys"),
                               "beta"},
                      StepCase{"AnUnknownCurrentPresetStartsOver",
                               USER,
                               {{Place::user(), "Deleted"}},
                               true,
                               Place::factory("Bass"),
                               "Deep"},
                      StepCase{"SameNameInAnotherPlaceIsNotTheCurrentOne",
                               USER,
                               {{Place::user(), "Deep"}},
                               false,
                               Place::user("Keys"),
                               "beta"}),
    [](const auto& info) { return std::string(info.param.what); });

// Beta is written last but sorts between Alpha and Gamma, so the next step gives Gamma. It also
// shows that saving makes the new preset the current one, since no load comes between.
TEST_F(PresetTest, SteppingContinuesFromASavedPreset) {
  put("Keys", "Alpha", 0.6f);
  put("Keys", "Gamma", 0.6f);
  ASSERT_TRUE(state.write_user_preset("Beta", "Keys"));
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_EQ(state.session().name, "Gamma");
}

TEST_F(PresetTest, TheStoreNameWinsOverTheTextsOwnName) {
  ASSERT_TRUE(
      store().write(PresetPath::of(std::nullopt, "Renamed"), preset_text("Original", 0.25f)));
  // Wide is the last factory preset, so one step forward reaches the only preset in the store.
  state.session().place = Place::factory("Pad");
  state.session().name = "Wide";
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_EQ(state.session().name, "Renamed");
  EXPECT_EQ(state.model().value(0), 0.25f);
}

class UnreadableStepTest : public PresetTest {
 protected:
  // The store still lists a preset called Gone but returns nothing when it is read.
  UnreadableStepTest() : PresetTest({"Gone"}) {}
};

// The walk after Wide is Gone, then Junk. The first can't be read and the second can't be parsed,
// so both ways of failing are covered, and the knob value and the mark must outlive them both.
TEST_F(UnreadableStepTest, FailuresNameThePresetAndChangeNothing) {
  put(std::nullopt, "Gone", 0.6f);
  ASSERT_TRUE(store().write(PresetPath::of(std::nullopt, "Junk"), "not a preset"));
  turn(0.9f);
  state.session().place = Place::factory("Pad");
  state.session().name = "Wide";

  const weftline_model::Status gone = state.step_preset(true);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "\u201cGone\u201d has gone");
  // A failed step doesn't move the current preset, so the test moves on to Gone by hand to make
  // Junk the next one.
  state.session().name = "Gone";
  state.session().place = Place::user();
  const weftline_model::Status junk = state.step_preset(true);
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error(),
            "\u201cJunk\u201d: line 1: expected `key = value`, found \"not a preset\"");
  EXPECT_EQ(state.model().value(0), 0.9f);
  EXPECT_TRUE(state.session().modified);
}

// No presets were set on this state, so both stepping and saving must return an error and not
// reach for a store.
TEST(PresetSteps, WithoutPresetsSayThereAreNone) {
  Linked linked = link();
  weftline::EditorState state(LAYOUT, SPECS, bindings(), std::move(linked.ui));
  const weftline_model::Status none = state.step_preset(true);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "No presets yet");
  EXPECT_EQ(state.write_user_preset("Pad", std::nullopt).error(), "no presets");
}

// ---- Random ----

RandomPatch fake_patch(Rng& state, std::span<const float> current) {
  // Only the first value depends on the seed. The last is carried over from the current patch, so
  // current must hold at least four values.
  RandomPatch patch;
  patch.values = {state.uniform(), 1.0f, 2.0f, current[3]};
  patch.name = "Fake Patch";
  patch.category = "Bass";
  patch.label = "Random Bass";
  return patch;
}

TEST_F(PresetTest, RandomWithAGeneratorTakesItsPatchAndCategory) {
  state.session().random = fake_patch;
  // Loads a factory preset first, so that there is a place for the random patch to clear.
  ASSERT_TRUE(state.step_preset(true));
  // The text form of a seed survives the round trip: parsing WBZ9G and printing it in the comment
  // gives the same five characters.
  state.randomise_preset_seeded(Seed::parse("WBZ9G").value());
  EXPECT_EQ(state.session().name, "Fake Patch");
  EXPECT_EQ(state.session().comment, "Random Bass, seed WBZ9G");
  EXPECT_EQ(state.session().place, std::nullopt);
  EXPECT_EQ(state.session().random_category, "Bass");
  EXPECT_EQ(state.model().value(1), 1.0f);
  EXPECT_EQ(state.model().value(2), 2.0f);
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_EQ(state.session().random_category, std::nullopt) << "every load clears it";
}

// The four checks follow the kinds of parameter: a range from 0 to 1, a switch, a choice of three
// and a range from 0 to 4. More than 35 different patches out of 40 leaves room for a few chance
// matches.
TEST_F(PresetTest, RandomWithoutAGeneratorDrawsEveryParameterInRange) {
  std::set<std::vector<float>> seen;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    state.randomise_preset_seeded(Seed{seed});
    EXPECT_EQ(state.session().name, "Random");
    EXPECT_EQ(state.session().comment, "Random, seed " + Seed{seed}.text());
    EXPECT_EQ(state.session().random_category, std::nullopt);
    const std::vector<float> v = values();
    EXPECT_TRUE(v[0] >= 0.0f && v[0] <= 1.0f);
    EXPECT_TRUE(v[1] == 0.0f || v[1] == 1.0f);
    EXPECT_TRUE(v[2] == 0.0f || v[2] == 1.0f || v[2] == 2.0f);
    EXPECT_TRUE(v[3] >= 0.0f && v[3] <= 4.0f);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 35u);
  // The loop ended on seed 39, so these are the values that drawing from the same seed has to give
  // again.
  const std::vector<float> again = values();
  state.randomise_preset_seeded(Seed{39});
  EXPECT_EQ(values(), again) << "a seed always gives the same patch";
}

// The seed's lowest bit as its flavour: two flavours, equally likely.
uint32_t odd_or_even(Seed seed) { return seed.value & 1u; }

TEST_F(PresetTest, RandomRepeatsAFlavourLessOftenThanChance) {
  state.session().random = fake_patch;
  state.session().flavour = odd_or_even;
  // A fixed start makes the whole run repeatable, so the statistical check below gives the same
  // result each time.
  state.session().random_state = 12345;
  constexpr int PRESSES = 4000;
  int repeats = 0;
  std::optional<uint32_t> previous;
  std::set<std::string> comments;
  for (int i = 0; i < PRESSES; ++i) {
    state.randomise_preset();
    const uint32_t flavour = state.session().last_flavour.value();
    // The seed is the last five characters of the comment. Parsing it back ties the recorded
    // flavour to the seed that was really used, and not to one that was drawn and dropped.
    const std::string seed_text =
        state.session().comment->substr(state.session().comment->size() - 5);
    EXPECT_EQ(flavour, odd_or_even(Seed::parse(seed_text).value()));
    // An empty optional equals no value, so the first press can't count as a repeat. That is why
    // the share is taken over PRESSES - 1.
    if (previous == flavour) ++repeats;
    previous = flavour;
    comments.insert(*state.session().comment);
  }
  // A repeat needs the same flavour twice (1/2) and then again after the one redraw (1/2 + 1/4):
  // 3/8 of the presses, against 1/2 without the redraw.
  EXPECT_NEAR(repeats / double(PRESSES - 1), 0.375, 0.03);
  // The label is the same for each press, so comments differ only by their seed. More than 3600 of
  // the 4000 must be distinct.
  EXPECT_GT(comments.size(), PRESSES * 9 / 10u);
}

TEST_F(PresetTest, RandomStateMakesEachEditorOpeningDifferent) {
  state.session().random_state = 1;
  state.randomise_preset();
  const std::vector<float> first = values();
  // A press moves the state on, so it has to be put back to 1 before the second draw can match the
  // first.
  state.session().random_state = 1;
  state.randomise_preset();
  EXPECT_EQ(values(), first) << "the same state gives the same patch";
  // XOR with a non-zero number gives a state other than 1, standing for another opening of the
  // editor.
  state.session().random_state = 1 ^ 0x4277'1a2b'3c4d'5e6full;
  state.randomise_preset();
  EXPECT_NE(values(), first);
}

// ---- saving ----

TEST_F(PresetTest, SaveAsWritesTheCurrentValuesIntoAFolder) {
  ASSERT_TRUE(state.step_preset(true));  // Deep, comment "low"
  turn(0.75f);
  // The spaces around the name are dropped, and the folder Pads, which the store didn't have, is
  // made by the save.
  ASSERT_TRUE(state.write_user_preset("  Warm  ", "Pads"));
  EXPECT_EQ(state.session().name, "Warm") << "the name the store keeps";
  EXPECT_EQ(state.session().place, Place::user("Pads"));
  // Reading by the trimmed name proves that the store and the session agree on it.
  const auto text = store().read(PresetPath::of("Pads", "Warm"));
  ASSERT_TRUE(text);
  const auto saved = Preset::parse(*text);
  ASSERT_TRUE(saved);
  // The saved text is turned back into a full set of values, so the turned knob and the values
  // that came from Deep are both compared.
  EXPECT_EQ(saved->values_for(SPECS), values());
  EXPECT_EQ(saved->comment, "low");
  EXPECT_EQ(saved->product, "Poly-Zorbel");
  EXPECT_EQ(saved->version, "0.1.7");
}

// Bad folder names are refused as firmly as bad preset names, even when the preset name itself is
// fine. A control character and a byte that isn't valid UTF-8 get the same message as a slash.
TEST_F(PresetTest, NamesTheStoreRefusesLeaveEverythingAsItWas) {
  ASSERT_TRUE(state.step_preset(true));
  const auto before = store().tree();
  const struct {
    std::string name;
    std::optional<std::string> folder;
    std::string message;
  } cases[] = {
      {"", std::nullopt, "a preset needs a name"},
      {"a/b", std::nullopt, "\"a/b\" can't be a preset name (no / \\ : or leading dot)"},
      {"..", std::nullopt, "\"..\" can't be a preset name (no / \\ : or leading dot)"},
      {"tab\there", std::nullopt,
       "\"tab\there\" can't be a preset name (no / \\ : or leading dot)"},
      {"bad\xff", std::nullopt, "\"bad\xff\" can't be a preset name (no / \\ : or leading dot)"},
      {"Fine", "../up", "\"../up\" can't be a folder name (no / \\ : or leading dot)"},
      {"Fine", "uncategorised", "\"uncategorised\" is the root's name; choose another"},
  };
  for (const auto& c : cases) {
    const weftline_model::Status status = state.write_user_preset(c.name, c.folder);
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error(), c.message);
  }
  // Comparing the whole tree also catches a folder made before the name was refused.
  EXPECT_EQ(store().tree(), before);
  EXPECT_EQ(state.session().name, "Deep");
  EXPECT_EQ(state.session().place, Place::factory("Bass"));
}

TEST_F(PresetTest, SaveInPlaceOnlyOverAUserPreset) {
  EXPECT_EQ(state.save_preset_in_place(), std::nullopt) << "after Init";
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_EQ(state.save_preset_in_place(), std::nullopt) << "a factory preset";
  state.randomise_preset_seeded(Seed{7});
  EXPECT_EQ(state.save_preset_in_place(), std::nullopt) << "a random patch";

  put("Keys", "Mine", 0.6f);
  state.session().place = Place::user("Keys");
  state.session().name = "Mine";
  turn(0.125f);
  // There are two layers here: an empty optional means there is no user preset to save over, and
  // the status inside tells whether the write worked. The assertion needs both.
  const auto saved = state.save_preset_in_place();
  ASSERT_TRUE(saved && *saved);
  // The file held 0.6 before, so reading 0.125 shows that it was overwritten. That number is exact
  // in binary, so it can be compared with plain equality.
  const auto back = Preset::parse(*store().read(PresetPath::of("Keys", "Mine")));
  EXPECT_EQ(back->values_for(SPECS)[0], 0.125f);
}

}  // namespace
