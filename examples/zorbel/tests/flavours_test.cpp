// The random patch generator: flavours and names of the factory seeds, exact values, and the
// invariants every generated patch keeps.
#include "zorbel/flavours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "weftline_presets/random.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/patch_steps.hpp"

namespace zorbel {
namespace {

using weftline_presets::Rng;
using weftline_presets::Seed;

// Each call builds a new generator from the seed text, so the same text gives the same patch
// however often it is asked for. The text has to be a valid seed, because the parse result is
// dereferenced at once. Without `current`, the user's levels are the parameter defaults.
weftline_presets::RandomPatch patch_for(std::string_view seed_text,
                                        std::span<const float> current = param_defaults()) {
  Rng state(Seed::parse(seed_text)->rng());
  return random_sound(state, current);
}

// Slots count from 0 here, so slot 0 is the one the comments call Mod 1.
float slot_value(const std::vector<float>& v, uint32_t slot, ModField f) {
  return v[mod_slot_row(slot, f)];
}

// Factory presets whose adjective was changed by hand so that no two share one.
bool renamed(std::string_view name) {
  // Whole names are compared. A factory preset renamed by hand has to be added here, or the exact
  // name check fails; a name listed here that the generator still produces fails the inequality
  // check.
  for (std::string_view n : {"Mellow Porridge", "Sharp Jug", "Wiry Kipper", "Brittle Spatula",
                             "Gentle Handbag", "Lush Handbag"}) {
    if (n == name) return true;
  }
  return false;
}

// "Mellow Porridge" gives "Porridge". Without a space, find returns npos and npos + 1 wraps to 0,
// so the whole name comes back. The result is a view into the argument, which must outlive it.
std::string_view noun_of(std::string_view name) { return name.substr(name.find(' ') + 1); }

TEST(FactorySeeds, GiveTheirCategoryAndName) {
  for (const FactorySeed& e : FACTORY_SEEDS) {
    const Seed seed = *Seed::parse(e.seed);
    // The flavour comes from the seed alone here and from a full generation below; both must agree
    // with the factory table.
    EXPECT_EQ(FLAVOURS[flavour_of(seed)], e.category) << e.seed;
    const weftline_presets::RandomPatch patch = patch_for(e.seed);
    EXPECT_EQ(patch.category, e.category) << e.seed;
    EXPECT_EQ(patch.label, "Random " + std::string(e.category));
    if (renamed(e.name)) {
      // Same draws, so the noun still matches; only the adjective was replaced.
      EXPECT_NE(patch.name, e.name) << e.seed;
      EXPECT_EQ(noun_of(patch.name), noun_of(e.name)) << e.seed;
    } else {
      EXPECT_EQ(patch.name, e.name) << e.seed;
    }
  }
}

// The floats are compared exactly, so adding, removing or reordering a random draw, or changing
// the rounding of a formula, can break this test even if the patch still sounds right.
TEST(FactorySeeds, EerieMuffinValuesComeOutExactly) {
  const std::vector<float> v = patch_for("WBZ9G").values;
  ASSERT_EQ(v.size(), PARAM_COUNT);
  struct Expect {
    uint32_t row;
    float value;
  };
  // Rows not listed go unchecked. VCO2 can be read with the formula of the Interval tests: 1 + 3 ×
  // 0.7777778 is a ratio of 3.3333, or 10:3.
  const Expect expected[] = {
      {row::SCALE, 1},
      {row::WAVE, 0},
      {row::BALANCE, 0.21615487f},
      {row::TUNING, 1},
      {row::VCO2, 0.7777778f},
      {row::LOW_PASS, 4.7801228f},
      {row::RESO, 0.43772253f},
      {row::ENV, 0.5413076f},
      {row::ATTACK, 0.0033271075f},
      {row::SUSTAIN, 1},
      {row::DECAY, 0.596357f},
      {row::WIDTH, 15},
      {row::MODE, 1},
      {row::DETUNE, 23.750647f},
      {row::SPREAD, 0.85988146f},
      {row::DIST, 2},
      {mod_slot_row(1, ModField::On), 1},
      {mod_slot_row(1, ModField::Source), mod_source::KEY},
      {mod_slot_row(1, ModField::Dest), mod_dest::CUTOFF},
      {mod_slot_row(1, ModField::Depth), 0.23704177f},
      {mod_slot_row(2, ModField::Source), mod_source::LFO},
      {mod_slot_row(2, ModField::Dest), mod_dest::CUTOFF},
      {mod_slot_row(2, ModField::Depth), 0.058264367f},
      {mod_slot_row(3, ModField::Source), mod_source::MOD_WHEEL},
      {mod_slot_row(3, ModField::Dest), mod_dest::CUTOFF},
      {mod_slot_row(3, ModField::Depth), 0.38340795f},
      {mod_slot_row(4, ModField::On), 0},
      {row::CHORUS_ON, 0},
      {row::DELAY_ON, 0},
      {row::REVERB_ON, 0},
      {row::GAIN, 1},
  };
  for (const Expect& e : expected) EXPECT_EQ(v[e.row], e.value) << "row " << e.row;
}

TEST(FactorySeeds, AtMostTheTwoLikeliestEffectsAreApplied) {
  // Pad keeps all three on its coins; reverb and chorus are the two most probable.
  const std::vector<float> pad = patch_for("4MNDX").values;
  EXPECT_EQ(pad[row::REVERB_ON], 1.0f);
  EXPECT_EQ(pad[row::CHORUS_ON], 1.0f);
  EXPECT_EQ(pad[row::DELAY_ON], 0.0f);
  // Pluck drops chorus where pad drops delay, so the choice must follow each flavour's own
  // probabilities and not a fixed order of effects.
  const std::vector<float> pluck = patch_for("HC3X5").values;
  EXPECT_EQ(pluck[row::DELAY_ON], 1.0f);
  EXPECT_EQ(pluck[row::REVERB_ON], 1.0f);
  EXPECT_EQ(pluck[row::CHORUS_ON], 0.0f);
}

TEST(RandomSound, SameStateSamePatchAndTheStateAdvances) {
  Rng a(Seed{4242}.rng());
  Rng b(Seed{4242}.rng());
  const auto pa = random_sound(a, param_defaults());
  const auto pb = random_sound(b, param_defaults());
  EXPECT_EQ(pa.values, pb.values);
  EXPECT_EQ(pa.name, pb.name);
  // Equal end states show that both runs consumed the generator alike, which equal patches alone
  // would not prove.
  EXPECT_EQ(a.state(), b.state());
  EXPECT_NE(a.state(), Seed{4242}.rng());
  // This continues from where the first patch left the generator, which is how repeated calls on
  // one generator give new sounds.
  const auto next = random_sound(a, param_defaults());
  EXPECT_NE(next.values, pa.values);
}

// Checks every generated patch must pass, whatever the seed.
class GeneratedPatches : public ::testing::Test {
 protected:
  // The minimum bass count and the tolerance on flavour counts below suit this number of seeds;
  // change them together.
  static constexpr uint32_t SEEDS = 4000;

  // A user level that differs from the defaults, to see that it is kept.
  static std::vector<float> user_current() {
    std::vector<float> c(param_defaults().begin(), param_defaults().end());
    c[row::GAIN] = 0.37f;
    c[row::TRIM] = -6.5f;
    c[row::LIMIT] = 1.0f;
    return c;
  }
};

TEST_F(GeneratedPatches, StayInRangeAndPassTheSafetyRules) {
  const std::vector<float> current = user_current();
  for (uint32_t s = 0; s < SEEDS; ++s) {
    // The multiplier spreads the seeds out. The largest product, 3999 × 7919 = 31668081, fits in
    // 32 bits, so none wraps round and repeats.
    Rng state(Seed{s * 7919u}.rng());
    const auto patch = random_sound(state, current);
    const std::vector<float>& v = patch.values;
    ASSERT_EQ(v.size(), PARAM_COUNT);
    for (uint32_t r = 0; r < PARAM_COUNT; ++r) {
      const auto& spec = PARAMS[r];
      ASSERT_TRUE(std::isfinite(v[r])) << "seed " << s << " row " << r;
      EXPECT_GE(v[r], spec.min) << "seed " << s << " row " << r;
      EXPECT_LE(v[r], spec.max) << "seed " << s << " row " << r;
      // Switches and choices are stored as floats too, so they must hold whole numbers.
      if (spec.kind.is_discrete()) {
        EXPECT_EQ(v[r], std::round(v[r])) << "row " << r;
      }
    }
    EXPECT_EQ(v[row::GAIN], current[row::GAIN]);
    EXPECT_EQ(v[row::TRIM], current[row::TRIM]);
    EXPECT_EQ(v[row::LIMIT], current[row::LIMIT]);
    EXPECT_EQ(v[row::STOP], 1.0f);
    EXPECT_LE(v[row::HIGH_PASS], 7.643856f);
    // Equality is allowed: the safety pass raises a low-pass that is too low to exactly the
    // high-pass value.
    EXPECT_GE(v[row::LOW_PASS], v[row::HIGH_PASS]);
    if (v[row::SUSTAIN] < 0.5f) {
      EXPECT_GE(v[row::DECAY], 0.2f);
    }
    EXPECT_LE(v[row::CHORUS_HISS], 0.09f);
    for (uint32_t slot = 0; slot < MOD_SLOT_COUNT; ++slot) {
      // A route to AMP may stay in its slot as long as the slot is off; the destination itself
      // need not be cleared.
      if (slot_value(v, slot, ModField::Dest) == mod_dest::AMP) {
        EXPECT_EQ(slot_value(v, slot, ModField::On), 0.0f) << "seed " << s;
      }
    }
    // Mod 1 keeps its default routing.
    for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
      const uint32_t r = row::MOD_FIRST + f;
      EXPECT_EQ(v[r], PARAMS[r].default_value) << "seed " << s;
    }
    // Each switch is 0 or 1, so the sum counts the effects that are on.
    const int effects = static_cast<int>(v[row::CHORUS_ON] + v[row::DELAY_ON] + v[row::REVERB_ON]);
    EXPECT_LE(effects, 2);
  }
}

TEST_F(GeneratedPatches, BassIsSoloMostlyEightOrSixteenVoicesWithKeyTracking) {
  int bass = 0;
  int wide = 0;
  for (uint32_t s = 0; s < SEEDS; ++s) {
    const Seed seed{s * 104729u};
    // Bass is recognised by index 0, so this test depends on the order of the flavours.
    if (flavour_of(seed) != 0) continue;
    ++bass;
    Rng state(seed.rng());
    const std::vector<float> v = random_sound(state, param_defaults()).values;
    EXPECT_EQ(v[row::MODE], 1.0f);
    const float width = v[row::WIDTH];
    // WIDTH holds one less than the number of voices: 7 means 8 voices, 15 means 16.
    if (width == 15.0f || width == 7.0f) ++wide;
    EXPECT_EQ(slot_value(v, 1, ModField::On), 1.0f);
    EXPECT_EQ(slot_value(v, 1, ModField::Source), mod_source::KEY);
    EXPECT_EQ(slot_value(v, 1, ModField::Dest), mod_dest::CUTOFF);
  }
  // Enough bass patches are needed for the share below to mean something, and this also rules out
  // dividing by zero.
  ASSERT_GT(bass, 300);
  // 90 % plus the 2 in 7 of the rest that land on 8 voices by the other road: about 91.4 %.
  EXPECT_NEAR(static_cast<double>(wide) / bass, 0.914, 0.04);
}

TEST_F(GeneratedPatches, EveryFlavourComesUp) {
  std::array<int, FLAVOUR_COUNT> counts{};
  // Consecutive seeds are used unmultiplied, so neighbouring seeds must already spread over the
  // flavours.
  for (uint32_t s = 0; s < SEEDS; ++s) ++counts[flavour_of(Seed{s})];
  for (int c : counts) EXPECT_NEAR(c, static_cast<int>(SEEDS / FLAVOUR_COUNT), 80);
}

TEST(Interval, FreeTuningKeepsClearOfTunedRatios) {
  Rng state(Seed{17}.rng());
  PatchSteps steps(state, param_defaults());
  for (int i = 0; i < 5000; ++i) {
    const Interval interval = steps.interval(0.0f);
    ASSERT_EQ(interval.tuning, 0.0f);
    // vco2 from 0 to 1 maps linearly to a ratio from 1 to 4; 0.5 gives 2.5.
    const double ratio = 1.0 + 3.0 * static_cast<double>(interval.vco2);
    // The distance from unison in cents: 25 cents is a ratio of about 1.0145. The small allowance
    // absorbs float rounding.
    EXPECT_GE(std::abs(1200.0 * std::log2(ratio)), 25.0 - 1e-3) << ratio;
    for (double c : interval_candidates()) {
      // The gap applies on both sides: around a ratio of 2, about 1.971 to 2.029 is barred.
      EXPECT_GE(std::abs(1200.0 * std::log2(ratio / c)), 25.0 - 1e-3) << ratio << " vs " << c;
    }
  }
}

TEST(Interval, TunedRatiosAreJustOrEqualOnListedRatios) {
  Rng state(Seed{23}.rng());
  PatchSteps steps(state, param_defaults());
  int just = 0;
  for (int i = 0; i < 2000; ++i) {
    // Where 0 always gave free tuning above, 1 must always give one of the two tuned modes.
    const Interval interval = steps.interval(1.0f);
    ASSERT_TRUE(interval.tuning == 1.0f || interval.tuning == 2.0f);
    just += interval.tuning == 1.0f;
    const double ratio = 1.0 + 3.0 * static_cast<double>(interval.vco2);
    bool listed = false;
    for (double c : interval_candidates()) listed |= std::abs(ratio - c) < 1e-6;
    // A ratio from either list passes in either mode. The tolerance is needed because vco2 is a
    // float, whose rounding error is tripled here.
    for (double c : {1.2, 1.25, 1.5, 2.0, 2.4, 2.5, 3.0, 4.0}) listed |= std::abs(ratio - c) < 1e-6;
    EXPECT_TRUE(listed) << ratio;
  }
  // About half should be just. The fixed seed makes the count the same on every run, so the margin
  // does not make the test flaky.
  EXPECT_NEAR(just, 1000, 120);
}

TEST(Routes, StopAtTheLastSlot) {
  Rng state(Seed{5}.rng());
  PatchSteps steps(state, param_defaults());
  const RouteEntry entry{0.1f, 0.2f, mod_curve::LIN, mod_dest::PAN, mod_source::LFO};
  // More routes are requested than there are free slots; the surplus must be dropped, not written
  // past the last slot.
  for (int i = 0; i < 12; ++i) steps.route(entry, 0.5f);
  EXPECT_EQ(steps.route_count(), MOD_SLOT_COUNT);
  const std::vector<float> v = steps.take_values();
  // Starts at 1 because slot 0 keeps its default routing.
  for (uint32_t slot = 1; slot < MOD_SLOT_COUNT; ++slot) {
    EXPECT_EQ(slot_value(v, slot, ModField::Dest), mod_dest::PAN);
    const float depth = slot_value(v, slot, ModField::Depth);
    EXPECT_GE(depth, 0.1f);
    EXPECT_LE(depth, 0.2f);
  }
}

TEST(Routes, PlayRouteToVibratoDepthTurnsTheVibratoOnFromZero) {
  const RouteEntry only{0.3f, 0.5f, mod_curve::LIN, mod_dest::VIBRATO_DEPTH, mod_source::MOD_WHEEL};
  Rng state(Seed{9}.rng());
  PatchSteps steps(state, param_defaults());
  // With a single entry the random pick has one possible outcome, so the test does not depend on
  // the seed.
  steps.play_route(std::span(&only, 1));
  EXPECT_EQ(steps.get(row::VIBRATO), 1.0f);
  // Depth starts at zero so that the vibrato, though on, is heard only as the wheel adds depth.
  EXPECT_EQ(steps.get(row::VIBRATO_DEPTH), 0.0f);

  PatchSteps delayed(state, param_defaults());
  // With the delayed vibrato already in use, the route must leave both the vibrato switch and the
  // depth alone.
  delayed.set(row::DELAY_VIBRATO, 1.0f);
  delayed.set(row::VIBRATO_DEPTH, 0.2f);
  delayed.play_route(std::span(&only, 1));
  EXPECT_EQ(delayed.get(row::VIBRATO), 0.0f);
  EXPECT_EQ(delayed.get(row::VIBRATO_DEPTH), 0.2f);
}

TEST(SafetyPass, SwitchesOffAmpRoutesAndLimitsTheFilters) {
  Rng state(Seed{1}.rng());
  PatchSteps steps(state, param_defaults());
  steps.set(mod_slot_row(0, ModField::Dest), mod_dest::AMP);
  steps.set(mod_slot_row(5, ModField::On), 1.0f);
  steps.set(mod_slot_row(5, ModField::Dest), mod_dest::AMP);
  // The order of the limits matters: the high-pass drops from 9.5 to 7.643856 first, then the
  // low-pass rises from 3 to meet it. The other way round, the low-pass would end at 9.5.
  steps.set(row::HIGH_PASS, 9.5f);
  steps.set(row::LOW_PASS, 3.0f);
  // Sustain below 0.5 is what triggers the decay minimum, lifting 0.05 to 0.2.
  steps.set(row::SUSTAIN, 0.0f);
  steps.set(row::DECAY, 0.05f);
  steps.set(row::CHORUS_HISS, 0.5f);
  steps.set(row::STOP, 0.0f);
  steps.safe(param_defaults());
  EXPECT_EQ(steps.get(mod_slot_row(0, ModField::On)), 0.0f);
  EXPECT_EQ(steps.get(mod_slot_row(5, ModField::On)), 0.0f);
  EXPECT_EQ(steps.get(row::HIGH_PASS), 7.643856f);
  EXPECT_EQ(steps.get(row::LOW_PASS), 7.643856f);
  EXPECT_EQ(steps.get(row::DECAY), 0.2f);
  EXPECT_EQ(steps.get(row::CHORUS_HISS), 0.09f);
  EXPECT_EQ(steps.get(row::STOP), 1.0f);
}

}  // namespace
}  // namespace zorbel
