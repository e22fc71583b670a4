// Filter stages and their control: responses of the high- and low-pass stages, resonance,
// saturation, the "Stop" link and cutoff smoothing.
#include "zorbel_engine/filter_pair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "zorbel_engine/diode_ring.hpp"

namespace zorbel_engine {
namespace {

// Plays sines through single filter stages and compares the settled peak level with two-pole
// figures, then checks how knob values map to resonance and cutoff gain. The remaining tests run a
// FilterPair tick by tick with constant settings and look at the targets it returns. A pair gets
// set_rate and then reset before its first control call, and it carries its glide state from one
// call to the next.
constexpr double RATE2 = 96000.0;
constexpr double CUTOFF_HZ = 1000.0;

enum class Stage { HighPass, LowPass };

// Peak output level in dB of a sine of `amplitude` at hz through one stage, after settling.
double stage_gain_db(Stage stage, double hz, float k, float amplitude = 0.01f) {
  RingBank<float> st;
  st.k = k;
  const auto g = static_cast<float>(DiodeRing::integrator_gain(CUTOFF_HZ, RATE2));
  // 20000 samples at 96 kHz give the stage about 208 ms to ring out; the next 4000 still span four
  // periods of the slowest test sine, 100 Hz.
  const int settle = 20000, measure = 4000;
  float top = 0.0f;
  for (int i = 0; i < settle + measure; ++i) {
    const auto x =
        amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / RATE2));
    const float y = stage == Stage::HighPass ? high_pass_step(st, x, g) : low_pass_step(st, x, g);
    if (i >= settle) top = std::max(top, std::fabs(y));
  }
  return 20.0 * std::log10(top / amplitude);
}

struct ResponseCase {
  Stage stage;
  double ratio;  // test frequency / cutoff
  double reso;
  double min_db, max_db;
};

class StageResponse : public testing::TestWithParam<ResponseCase> {};

TEST_P(StageResponse, TwoPoleSlopesAndResonancePeak) {
  const ResponseCase c = GetParam();
  const float k = resonance_k(c.reso, c.stage == Stage::HighPass ? Q_MAX_HP : Q_MAX_LP);
  const double db = stage_gain_db(c.stage, CUTOFF_HZ * c.ratio, k);
  EXPECT_GE(db, c.min_db);
  EXPECT_LE(db, c.max_db);
}

// Ratios 4 and 0.25 lie two octaves past the cutoff. Two poles fall 12 dB per octave, so about -24
// dB is expected, the middle of the window; one pole would give about -12 dB and fail.
INSTANTIATE_TEST_SUITE_P(
    DiodeRing, StageResponse,
    testing::Values(ResponseCase{Stage::LowPass, 0.1, 0.0, -0.5, 0.5},
                    ResponseCase{Stage::LowPass, 1.0, 0.0, -4.0, -2.0},  // Q = 0.707: -3 dB
                    ResponseCase{Stage::LowPass, 4.0, 0.0, -28.0, -20.0},
                    ResponseCase{Stage::LowPass, 1.0, 1.0, 11.0, 16.0},  // Q 4.7: +13.5 dB
                    ResponseCase{Stage::HighPass, 10.0, 0.0, -0.5, 0.5},
                    ResponseCase{Stage::HighPass, 1.0, 0.0, -4.0, -2.0},
                    ResponseCase{Stage::HighPass, 0.25, 0.0, -28.0, -20.0},
                    ResponseCase{Stage::HighPass, 1.0, 1.0, 9.0, 14.0}));  // Q 3.7: +11.4 dB

TEST(DiodeRing, LoudInputSaturatesButStaysBounded) {
  for (const Stage stage : {Stage::HighPass, Stage::LowPass}) {
    const float k = resonance_k(1.0, Q_MAX_LP);
    const double db = stage_gain_db(stage, CUTOFF_HZ, k, 10.0f);
    // The gain is relative to the input amplitude, so a linear stage would give the same figure at
    // 10 as at 0.01. The missing 3 dB or more can only come from saturation.
    EXPECT_LT(db, stage_gain_db(stage, CUTOFF_HZ, k) - 3.0);  // compresses
    EXPECT_TRUE(std::isfinite(db));
  }
}

TEST(Resonance, KRunsFromRestToTheStageMaximum) {
  EXPECT_NEAR(resonance_k(0.0, Q_MAX_LP), RING_REST_K, 1e-6);
  // Follows from Q = 1 / (3 - k): a Q of 4.7 needs a k of about 2.787, just short of 3, where Q
  // would become infinite.
  EXPECT_NEAR(resonance_k(1.0, Q_MAX_LP), 3.0 - 1.0 / Q_MAX_LP, 1e-6);
  EXPECT_NEAR(resonance_k(1.0, Q_MAX_HP), 3.0 - 1.0 / Q_MAX_HP, 1e-6);
  EXPECT_EQ(resonance_k(std::numeric_limits<double>::quiet_NaN(), Q_MAX_LP),
            resonance_k(0.0, Q_MAX_LP));
  EXPECT_EQ(resonance_k(5.0, Q_MAX_LP), resonance_k(1.0, Q_MAX_LP));
}

TEST(CutoffGain, OctavesAbove20HzAndNaNIs20Hz) {
  EXPECT_NEAR(cutoff_gain(0.0, RATE2), std::tan(std::numbers::pi * 20.0 / RATE2), 1e-12);
  EXPECT_NEAR(cutoff_gain(5.0, RATE2), std::tan(std::numbers::pi * 640.0 / RATE2), 1e-9);
  EXPECT_EQ(cutoff_gain(std::numeric_limits<double>::quiet_NaN(), RATE2), cutoff_gain(0.0, RATE2));
  // 1000 octaves up is far past half the rate, where the tangent has already gone through its
  // pole. The cap at 0.45 of the rate, 43200 Hz here, holds the gain near 6.31.
  EXPECT_NEAR(cutoff_gain(1000.0, RATE2), std::tan(std::numbers::pi * 0.45), 1e-9);  // limited
}

// Runs a pair's control for a number of ticks with fixed settings.
FilterTargets settle(FilterPair& pair, const FilterSettings& s, int ticks = 400) {
  FilterTargets t{};
  // 400 ticks of 0.667 ms are about 267 ms, over 50 glide time constants, so the last targets are
  // the resting ones.
  for (int i = 0; i < ticks; ++i) t = pair.control(s, RATE2);
  return t;
}

TEST(FilterPair, StopKeepsTheLowPassAboveTheHighPass) {
  FilterPair pair;
  pair.set_rate(RATE2);
  pair.reset();
  FilterSettings s;
  s.high_pass = 6.0;
  s.low_pass = 2.0;
  s.stop = true;
  FilterTargets t = settle(pair, s);
  // The low pass asks for 80 Hz and the high pass for 1280 Hz; the link lifts the low pass to
  // exactly the high-pass gain and leaves the high pass alone.
  EXPECT_EQ(t.low_pass_gain, t.high_pass_gain);
  EXPECT_NEAR(t.high_pass_gain, cutoff_gain(6.0, RATE2), 1e-12);

  s.stop = false;
  t = settle(pair, s);
  EXPECT_NEAR(t.low_pass_gain, cutoff_gain(2.0, RATE2), 1e-12);
}

TEST(FilterPair, EnvelopeAndVibratoOffsetBothCutoffs) {
  FilterPair pair;
  pair.set_rate(RATE2);
  pair.reset();
  FilterSettings s;
  s.high_pass = 1.0;
  s.low_pass = 3.0;
  s.env = 0.5;
  s.env_level = 1.0;
  s.cutoff_vib_oct = -0.5;
  const FilterTargets t = settle(pair, s);
  // An env of 0.5 at full level adds 2 octaves and the vibrato takes off half of one, so the high
  // pass rests at 2.5 and the low pass at 4.5.
  EXPECT_NEAR(t.high_pass_gain, cutoff_gain(1.0 + 2.0 - 0.5, RATE2), 1e-12);
  EXPECT_NEAR(t.low_pass_gain, cutoff_gain(3.0 + 2.0 - 0.5, RATE2), 1e-12);
}

TEST(FilterPair, CutoffsGlideWithA5MillisecondTimeConstant) {
  FilterPair pair;
  const double host_rate = RATE2 / 2.0;
  pair.set_rate(RATE2);
  pair.reset();  // low pass at 10
  FilterSettings s;
  s.low_pass = 0.0;
  const double tick_s = 32.0 / host_rate;
  const int ticks = static_cast<int>(std::round(0.005 / tick_s));
  settle(pair, s, ticks);
  // The time constant is 7.5 ticks, so the expected value uses the rounded tick count and not a
  // plain 1/e.
  EXPECT_NEAR(pair.low.current, 10.0 * std::exp(-ticks * tick_s / 0.005), 0.05);
  settle(pair, s, 2000);
  EXPECT_EQ(pair.low.current, 0.0);  // snaps once within 1e-9
}

TEST(FilterPair, NaNSettingsGiveFiniteTargets) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FilterPair pair;
  pair.set_rate(RATE2);
  pair.reset();
  FilterSettings s{nan, nan, nan, nan, true, nan, nan, nan, nan};
  // Each glide step builds on the previous value, so a NaN that got into the state would still be
  // there after three ticks.
  const FilterTargets t = settle(pair, s, 3);
  EXPECT_TRUE(std::isfinite(t.high_pass_gain) && std::isfinite(t.low_pass_gain));
  EXPECT_TRUE(std::isfinite(t.high_pass_k) && std::isfinite(t.low_pass_k));
}

}  // namespace
}  // namespace zorbel_engine
