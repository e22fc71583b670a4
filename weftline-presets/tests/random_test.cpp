// Seeds, their text form and the generator's draws.
#include "weftline_presets/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>


namespace weftline_presets {
namespace {

// Checks the path from a seed to random draws. A seed is a 25-bit number shown as five characters
// of five bits each, and its text parses back to the same number. rng() mixes the seed into a
// 64-bit start state for Rng, whose uniform, below, weighted and jitter draws are tested on top.
// The statistical tests use fixed seeds, so their tolerances give the same verdict on every run.
TEST(SeedText, ShowsFiveCharactersMostSignificantFirst) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // The last row splits into the five-bit groups 28, 11, 31, 9 and 16, shown as W, B, Z, 9 and G.
  // MASK + 1 has only bit 25 set, which falls outside the text, hence "00000".
  const Case cases[] = {
      {0, "00000"},
      {Seed::MASK, "ZZZZZ"},
      {0xFFFFFFFFu, "ZZZZZ"},  // bits above the 25th are not shown
      {Seed::MASK + 1, "00000"},
      {1, "00001"},
      {31u << 20, "Z0000"},
      {(28u << 20) | (11u << 15) | (31u << 10) | (9u << 5) | 16u, "WBZ9G"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Seed{c.value}.text(), c.text) << c.value;
  }
}

TEST(SeedText, ParsesWhatItShows) {
  // The values must fit in 25 bits, or the text would lose their upper part and the comparison
  // would fail.
  for (uint32_t v : {0u, 1u, 12345u, 0x0ABCDEFu, Seed::MASK}) {
    const auto parsed = Seed::parse(Seed{v}.text());
    ASSERT_TRUE(parsed.has_value()) << v;
    EXPECT_EQ(parsed->value, v);
  }
  // Lower case is accepted on input, but the text form is upper case.
  ASSERT_TRUE(Seed::parse("wbz9g").has_value());
  EXPECT_EQ(Seed::parse("wbz9g")->text(), "WBZ9G");
}

// Exactly five characters are required. The letters I, L, O and U are refused, not read as similar
// digits, and so are signs and spaces.
TEST(SeedText, RefusesOtherTexts) {
  for (const char* bad :
       {"", "WBZ9", "WBZ9GG", "WBZ9I", "LLLLL", "0O000", "U0000", "-0000", "00 00"}) {
    EXPECT_FALSE(Seed::parse(bad).has_value()) << bad;
  }
}

TEST(SeedRng, IsTheSplitMixFinaliser) {
  // SplitMix64's first output from state 0 is a published constant.
  EXPECT_EQ(Seed{0}.rng(), 0xE220A8397B1DCDAFull);
  EXPECT_NE(Seed{1}.rng(), Seed{0}.rng());
}

TEST(SeedRng, NeverYieldsZeroAndSpreadsNeighbours) {
  std::set<uint64_t> states;
  for (uint32_t v = 0; v < 4096; ++v) {
    const uint64_t s = Seed{v}.rng();
    EXPECT_NE(s, 0u);
    states.insert(s);
  }
  // The set drops duplicates, so a size of 4096 means no two seeds shared a state.
  EXPECT_EQ(states.size(), 4096u);
}

TEST(RngDraws, StateNeverBecomesZero) {
  // A start state of 0 is replaced by 1.
  Rng zero(0);
  EXPECT_EQ(zero.state(), 1u);
  Rng r(Seed{0}.rng());
  for (int i = 0; i < 10000; ++i) {
    r.step();
    ASSERT_NE(r.state(), 0u);
  }
}

TEST(RngDraws, SameSeedSameSequence) {
  Rng a(Seed{77}.rng());
  Rng b(Seed{77}.rng());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.step(), b.step());
}

TEST(RngDraws, UniformIsTheTopTwentyFourBits) {
  Rng a(12345);
  Rng b(12345);
  for (int i = 0; i < 1000; ++i) {
    const float u = a.uniform();
    // Shifting by 40 leaves 24 bits, which a float holds exactly. Dividing by 2^24 gives at most
    // 16777215/16777216, so the result cannot round up to 1. The two generators stay in step only
    // while uniform() uses exactly one step per draw.
    EXPECT_EQ(u, static_cast<float>(b.step() >> 40) / 16777216.0f);
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
  }
}

TEST(RngDraws, UniformLooksUniform) {
  Rng r(Seed{3}.rng());
  std::array<int, 10> bins{};
  const int n = 100000;
  // Even the largest draw times 10 rounds to just below 10, so the index stays within the ten
  // bins.
  for (int i = 0; i < n; ++i) ++bins[static_cast<size_t>(r.uniform() * 10.0f)];
  for (int count : bins) EXPECT_NEAR(count, n / 10, n / 100);
}

TEST(RngDraws, BelowStaysBelow) {
  Rng r(99);
  for (uint32_t n : {1u, 2u, 3u, 7u, 193u, 824u}) {
    for (int i = 0; i < 200; ++i) EXPECT_LT(r.below(n), n);
  }
}

TEST(RngDraws, WeightedChoiceFollowsTheWeights) {
  Rng r(Seed{5}.rng());
  const std::array<float, 5> weights = {2.0f, 3.0f, 0.0f, 1.0f, 0.0f};
  std::array<int, 5> counts{};
  const int n = 60000;
  for (int i = 0; i < n; ++i) ++counts[r.weighted(weights)];
  EXPECT_EQ(counts[2], 0);
  EXPECT_EQ(counts[4], 0);  // a trailing zero weight never wins either
  // The weights sum to 6, so 60000 draws should give about 20000, 30000 and 10000, each within
  // 600.
  EXPECT_NEAR(counts[0], n * 2 / 6, n / 100);
  EXPECT_NEAR(counts[1], n * 3 / 6, n / 100);
  EXPECT_NEAR(counts[3], n * 1 / 6, n / 100);
}

TEST(RngDraws, JitterStaysInUnitRangeAroundTheLevel) {
  Rng r(Seed{8}.rng());
  for (float level : {0.0f, 0.05f, 0.5f, 0.95f, 1.0f}) {
    for (int i = 0; i < 1000; ++i) {
      const float j = r.jitter(level);
      EXPECT_GE(j, 0.0f);
      EXPECT_LE(j, 1.0f);
      // The level moves by at most 0.1; the extra 1e-6 allows for float rounding.
      EXPECT_LE(std::abs(j - level), 0.1f + 1e-6f);
    }
  }
}

}  // namespace
}  // namespace weftline_presets
