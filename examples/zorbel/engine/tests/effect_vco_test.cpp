// VCO 2 of the effect section: tuned ratios, frequencies and the knob's text.
#include "zorbel_engine/effect_vco.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorbel_engine {
namespace {

// Checks the arithmetic of VCO 2 directly, without rendering sound. A knob position first becomes
// a frequency ratio in one of three tunings; hertz() applies such a ratio to the key's pitch or to
// a fixed base, and describe() puts it into words. The three tables follow that path, so a wrong
// ratio tends to fail in all of them, while an error in pitch or wording shows in its own table
// alone.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

struct RatioCase {
  Tuning tuning;
  double x;
  double ratio;
};

class TunedRatio : public testing::TestWithParam<RatioCase> {};

// Free tuning maps the knob to 1 + 3x, held between 1 and 4, with NaN taken as 0. The other
// tunings move that ratio to a step of their own: at 0.5 it is 2.5, or 15.86 semitones, which
// Equal rounds to 16 and Just keeps as 5/2.
TEST_P(TunedRatio, PicksTheTuningSystemsInterval) {
  const RatioCase c = GetParam();
  EXPECT_NEAR(coarse_ratio_tuned(c.tuning, c.x), c.ratio, 1e-12) << c.x;
}

INSTANTIATE_TEST_SUITE_P(
    EffectVco, TunedRatio,
    testing::Values(RatioCase{Tuning::Free, 0.0, 1.0}, RatioCase{Tuning::Free, 0.5, 2.5},
                    RatioCase{Tuning::Free, 1.0, 4.0}, RatioCase{Tuning::Free, 7.0, 4.0},
                    RatioCase{Tuning::Free, NAN_VALUE, 1.0},
                    RatioCase{Tuning::Equal, 0.5, std::exp2(16.0 / 12.0)},
                    RatioCase{Tuning::Equal, 0.1, std::exp2(5.0 / 12.0)},
                    RatioCase{Tuning::Equal, 1.0 / 3.0, 2.0},
                    RatioCase{Tuning::Just, 0.5, 2.5},        // 2 x 5/4
                    RatioCase{Tuning::Just, 0.1, 4.0 / 3.0},  // 1.3 is nearer 4/3 than 5/4
                    RatioCase{Tuning::Just, 0.9, 3.75},       // 3.7 -> 2 x 15/8
                    RatioCase{Tuning::Just, 0.97, 4.0},       // 3.91: the double octave wins
                    RatioCase{Tuning::Just, 0.0, 1.0}));

struct HertzCase {
  Vco2Settings settings;
  double pitch_oct;
  double hz;
};

class Vco2Hertz : public testing::TestWithParam<HertzCase> {};

// The key's pitch counts in octaves above C2, so 2.75 is 440 Hz; a NaN pitch counts as 0. A fixed
// VCO starts from 110 Hz whatever the key, yet still takes the ratio: 110 * 2.5 = 275 Hz. Fine is
// held to -1..1 and spans 50 cents each way, so -3 gives the same result as -1.
TEST_P(Vco2Hertz, FollowsTheKeyAtEightFeetOrStaysFixed) {
  const HertzCase c = GetParam();
  EXPECT_NEAR(hertz(c.settings, c.pitch_oct), c.hz, c.hz * 1e-9);
}

Vco2Settings settings(Tuning tuning, double x, double fine = 0.0, bool times_four = false,
                      bool fixed = false) {
  // The values are matched by position, and the last two are both bool, so swapping them would
  // still compile.
  return {tuning, x, fine, times_four, fixed};
}

const double CENTS_50 = std::exp2(50.0 / 1200.0);

INSTANTIATE_TEST_SUITE_P(
    EffectVco, Vco2Hertz,
    testing::Values(
        HertzCase{settings(Tuning::Free, 0.0), 2.75, 440.0},
        HertzCase{settings(Tuning::Free, 0.5), 2.75, 1100.0},
        HertzCase{settings(Tuning::Just, 0.5), 2.75, 1100.0},
        HertzCase{settings(Tuning::Equal, 0.5), 2.75, 440.0 * std::exp2(16.0 / 12.0)},
        HertzCase{settings(Tuning::Free, 0.0, 0.0, true), 2.75, 1760.0},  // Ring Hi, Pitched Noise
        HertzCase{settings(Tuning::Free, 0.0, 1.0), 2.75, 440.0 * CENTS_50},
        HertzCase{settings(Tuning::Free, 0.0, -3.0), 2.75, 440.0 / CENTS_50},
        HertzCase{settings(Tuning::Free, 0.0, 0.0, false, true), 2.75, 110.0},  // Ring Fix
        HertzCase{settings(Tuning::Free, 0.0, 0.0, false, true), -1.0, 110.0},
        HertzCase{settings(Tuning::Just, 0.5, 0.0, false, true), 4.0, 275.0},
        HertzCase{settings(Tuning::Equal, 0.5, 0.0, false, true), 0.0,
                  110.0 * std::exp2(16.0 / 12.0)},
        HertzCase{settings(Tuning::Free, 1.0, 1.0, false, true), 0.0, 440.0 * CENTS_50},
        HertzCase{settings(Tuning::Free, 0.5), NAN_VALUE, C2_HZ * 2.5}));

struct DescribeCase {
  Tuning tuning;
  double x;
  const char* text;
};

class Describe : public testing::TestWithParam<DescribeCase> {};

// Free tuning names the nearest semitone and adds the distance in cents unless it rounds to zero:
// 2.5 is 1586 cents, 14 below the 1600 of an octave and a major 3rd. Just shows its fraction
// instead of cents, and Equal needs neither.
TEST_P(Describe, NamesRatioIntervalAndTuning) {
  const DescribeCase c = GetParam();
  EXPECT_EQ(describe(c.tuning, c.x), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    EffectVco, Describe,
    testing::Values(DescribeCase{Tuning::Just, 0.5, "x2.500, octave + major 3rd (5/2)"},
                    DescribeCase{Tuning::Equal, 0.5, "x2.520, octave + major 3rd"},
                    DescribeCase{Tuning::Free, 0.0, "x1.000, unison"},
                    DescribeCase{Tuning::Free, 1.0 / 3.0, "x2.000, octave"},
                    DescribeCase{Tuning::Free, 1.0, "x4.000, two octaves"},
                    DescribeCase{Tuning::Free, 0.5, "x2.500, octave + major 3rd -14 cents"},
                    DescribeCase{Tuning::Free, 0.1, "x1.300, 4th -46 cents"},
                    DescribeCase{Tuning::Free, 0.2, "x1.600, minor 6th +14 cents"},
                    DescribeCase{Tuning::Equal, 0.1, "x1.335, 4th"},
                    DescribeCase{Tuning::Just, 0.1, "x1.333, 4th (4/3)"},
                    DescribeCase{Tuning::Just, 0.9, "x3.750, octave + major 7th (15/4)"},
                    DescribeCase{Tuning::Just, 1.0, "x4.000, two octaves (4/1)"}));

}  // namespace
}  // namespace zorbel_engine
