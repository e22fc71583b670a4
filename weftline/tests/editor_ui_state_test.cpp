// The editor's saved texts: selected pages and the current preset, and how malformed pairs are
// ignored on restore.
#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "weftline_presets/memory_store.hpp"

namespace {

using weftline_presets::MemoryStore;
using namespace editor_fixture;
using weftline::EditorState;
using weftline::UiPairs;
using weftline_presets::Place;

// The first field is the category that a saved place such as "factory:Bass" is checked against.
// Bass and Pad are the only known ones, so Lead serves as an unknown one below.
const std::array<weftline_model::FactoryPreset, 2> FACTORY = {
    weftline_model::FactoryPreset{"Bass", "Eerie Muffin", ""},
    weftline_model::FactoryPreset{"Pad", "Slow Glass", ""},
};

class UiStateTest : public ::testing::Test {
 protected:
  UiStateTest() : linked(link()), state(LAYOUT, SPECS, bindings(), std::move(linked.ui)) {
    // Needed before a restore: a factory place is recognised only by the categories given here.
    state.set_presets(std::make_unique<MemoryStore>(), FACTORY);
  }
  Linked linked;
  EditorState state;
};

TEST_F(UiStateTest, WithoutPresetDataOnlyPagesAreSaved) {
  // Keys are built from the group names and come in the order of GROUPS. Page 0 is written out
  // too, while unset preset fields leave no pair.
  EXPECT_EQ(state.ui_state(), (UiPairs{{"page.fx", "0"}, {"page.mod", "0"}}));
}

TEST_F(UiStateTest, RoundTripsPagesAndPreset) {
  state.show_page(0, 2);
  state.session().name = "Eerie Muffin";
  // The line break must come through saving and restoring unchanged, with no escaping in the pair.
  state.session().comment = "dark\nand slow";
  state.session().place = Place::factory("Bass");
  state.session().modified = true;
  const UiPairs saved = state.ui_state();
  EXPECT_EQ(saved, (UiPairs{{"page.fx", "2"},
                            {"page.mod", "0"},
                            {"preset.name", "Eerie Muffin"},
                            {"preset.comment", "dark\nand slow"},
                            {"preset.place", "factory:Bass"},
                            {"preset.modified", "1"}}));

  // Restores into a second state on its own link, so nothing can match merely because it was still
  // there. It gets the same FACTORY, without which the place would be dropped.
  Linked other_link = link();
  EditorState other(LAYOUT, SPECS, bindings(), std::move(other_link.ui));
  other.set_presets(std::make_unique<MemoryStore>(), FACTORY);
  other.restore_ui_state(saved);
  EXPECT_EQ(other.ui_state(), saved);
}

TEST_F(UiStateTest, RestoreClearsThePresetFirst) {
  state.session().name = "Old";
  state.session().comment = "old";
  state.session().place = Place::user("Mine");
  state.session().modified = true;
  // An empty set of pairs still resets the preset fields, so a saved state without a preset cannot
  // leave the previous one showing.
  state.restore_ui_state(UiPairs{});
  EXPECT_EQ(state.session().name, std::nullopt);
  EXPECT_EQ(state.session().comment, std::nullopt);
  EXPECT_EQ(state.session().place, std::nullopt);
  EXPECT_FALSE(state.session().modified);
}

TEST_F(UiStateTest, PageValuesMustBeSmallUnsignedDecimals) {
  // One leading plus and leading zeros are accepted; signs alone, spaces, fractions and trailing
  // letters are not. "3" is well formed but fx ends at page 2, and "70000" does not fit in 16
  // bits.
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"+2", 2}, {"1", 1}, {"0002", 2}, {"2x", 0}, {"+", 0}, {"-", 0}, {"-1", 0},
      {"70000", 0}, {"", 0}, {"3", 0}, {" 1", 0}, {"1.0", 0}, {"++1", 0},
  };
  for (const auto& [value, page] : cases) {
    // Goes back to page 0 first, because a refused value leaves the page as it was and would
    // otherwise show the result of the previous case.
    state.restore_ui_state(UiPairs{{"page.fx", "0"}});
    state.restore_ui_state(UiPairs{{"page.fx", value}});
    EXPECT_EQ(state.pages()[0], page) << '"' << value << '"';
  }
  // Group names are case-sensitive and the prefix must match exactly, so of these four pairs only
  // page.mod takes effect.
  state.restore_ui_state(UiPairs{{"page.FX", "1"}, {"page.", "1"}, {"page.mod", "1"}, {"pages.fx", "2"}});
  EXPECT_EQ(state.pages()[0], 0);
  EXPECT_EQ(state.pages()[1], 1);
}

TEST_F(UiStateTest, PlacesNeedAKnownFactoryCategory) {
  // Factory categories must match a known one, including case. User categories are taken as they
  // come, and "user:" with nothing after the colon means a user place without a category.
  const std::vector<std::pair<std::string, std::optional<Place>>> cases = {
      {"factory:Bass", Place::factory("Bass")},
      {"factory:Lead", std::nullopt},
      {"factory:bass", std::nullopt},
      {"factory:", std::nullopt},
      {"user:", Place::user()},
      {"user:Drums", Place::user("Drums")},
      {"user", std::nullopt},
      {"fact", std::nullopt},
      {"", std::nullopt},
      {"User:Drums", std::nullopt},
  };
  for (const auto& [value, place] : cases) {
    // Restoring clears the old place first, so a refused text gives nullopt and not the place from
    // the case before.
    state.restore_ui_state(UiPairs{{"preset.place", value}});
    EXPECT_EQ(state.session().place, place) << value;
  }
}

TEST(UiState, FactoryPlaceNeedsAStore) {
  Linked linked = link();
  EditorState state(LAYOUT, SPECS, bindings(), std::move(linked.ui));
  state.restore_ui_state(UiPairs{{"preset.place", "factory:Bass"}});
  EXPECT_EQ(state.session().place, std::nullopt);
  // A store alone is not enough: with an empty factory list no category is known, and the place is
  // still refused.
  state.set_presets(std::make_unique<MemoryStore>(), {});
  state.restore_ui_state(UiPairs{{"preset.place", "factory:Bass"}});
  EXPECT_EQ(state.session().place, std::nullopt);
}

TEST_F(UiStateTest, ModifiedOnlyForOneAndUnknownKeysIgnored) {
  for (const auto& [value, modified] :
       std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}, {"true", false}, {"01", false}}) {
    // The unknown key and the empty key travel along in every case to show that they do not
    // disturb the pair that counts.
    state.restore_ui_state(UiPairs{{"preset.modified", value}, {"view.zoom", "2"}, {"", ""}});
    EXPECT_EQ(state.session().modified, modified) << value;
  }
  // The last case, "01", leaves modified false, so just the two page pairs remain. Had it been
  // true, the bool would have added one more.
  EXPECT_EQ(state.ui_state().size(), 2u + state.session().modified);
}

}  // namespace
