// The synthesizer's preset session: its factory list to step through and its patch generator
// behind Random.
#include <gtest/gtest.h>

#include "faceplate_fixture.hpp"
#include "weftline_presets/memory_store.hpp"
#include "zorbel/factory.hpp"

namespace {

using faceplate_fixture::FaceplateTest;
using weftline_presets::Place;

class ZorbelPresets : public FaceplateTest {
 protected:
  // googletest builds a new fixture for each test, so every test starts with its own store and the
  // full factory list.
  ZorbelPresets() {
    state.set_presets(std::make_unique<weftline_presets::MemoryStore>(), zorbel::FACTORY_PRESETS);
  }
};

TEST_F(ZorbelPresets, StepsFromInitToTheFirstAndLastFactoryPresets) {
  // Init is no entry of the list, so stepping forward from it enters at the first preset and
  // stepping back at the last.
  state.init_preset();
  ASSERT_TRUE(state.step_preset(true));
  EXPECT_EQ(state.session().name, "Eerie Muffin");
  EXPECT_EQ(state.session().place, Place::factory("Bass"));
  state.init_preset();
  ASSERT_TRUE(state.step_preset(false));
  EXPECT_EQ(state.session().name, "Wan Cardigan") << "the last Poly preset";
  EXPECT_EQ(state.session().place, Place::factory("Poly"));
}

TEST_F(ZorbelPresets, RandomFromAFactorySeedGivesThatFactoryPatchWithTheUsersGain) {
  // This seed is the one named in the comment of the first factory preset, so generating from it
  // must reproduce that preset.
  state.randomise_preset_seeded(weftline_presets::Seed::parse("WBZ9G").value());
  EXPECT_EQ(state.session().name, "Eerie Muffin");
  EXPECT_EQ(state.session().comment, "Random Bass, seed WBZ9G");
  EXPECT_EQ(state.session().random_category, "Bass");
  const auto factory = weftline_model::Preset::parse(zorbel::FACTORY_PRESETS[0].text);
  ASSERT_TRUE(factory);
  const std::vector<float> expected = factory->values_for(zorbel::PARAMS);
  for (uint32_t r = 0; r < zorbel::PARAMS.size(); ++r) {
    // Gain is the exception: randomising leaves it as the user had it, here still the default. The
    // other rows must match exactly, with no tolerance.
    const float want = r == zorbel::row::GAIN ? zorbel::PARAMS[r].default_value : expected[r];
    EXPECT_EQ(state.model().value(r), want) << zorbel::PARAMS[r].name;
  }
}

}  // namespace
