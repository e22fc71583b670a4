// Per-lane waveform math of the path: residuals, sine and tanh approximations, the high-pitch
// fade of the oscillators and the noise generators.
#include "zorbel_engine/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "zorbel_engine/avalanche_noise.hpp"

namespace zorbel_engine {
namespace {

TEST(Residuals, ContinuousAtOneStepAndZeroFromTwo) {
  EXPECT_FLOAT_EQ(blep_residual(0.0f), 1.0f);  // half the unit jump on each side
  // The residual is built from pieces that meet one step from the edge. A gap between their values
  // there would put a small click into the waveform.
  EXPECT_NEAR(blep_residual(0.9999999f), blep_residual(1.0f), 1e-6f);
  EXPECT_NEAR(blep_residual(1.0f), 1.0f / 12.0f, 1e-7f);
  EXPECT_NEAR(blamp_residual(0.9999999f), blamp_residual(1.0f), 1e-6f);
  EXPECT_NEAR(blamp_residual(1.0f), 1.0f / 120.0f, 1e-7f);
  // Infinity is included because the distance is scaled by 1 / dt, which grows without limit as
  // the frequency goes to zero. The result must be exactly zero, not NaN.
  for (const float s : {2.0f, 2.5f, 1e30f, INFINITY}) {
    EXPECT_EQ(blep_residual(s), 0.0f) << s;
    EXPECT_EQ(blamp_residual(s), 0.0f) << s;
  }
}

TEST(Approximations, SineAndTanhStayCloseToTheRealThing) {
  for (float x = -2.0f; x <= 2.0f; x += 0.01f) {
    // fast_sine takes its argument in cycles, not radians, so this range covers four full periods
    // and negative phases.
    EXPECT_NEAR(fast_sine(x), std::sin(2.0 * std::numbers::pi * x), 2e-3) << x;
  }
  for (float x = -6.0f; x <= 6.0f; x += 0.01f) {
    EXPECT_NEAR(tanh_pade(x), std::tanh(x), 4e-4) << x;  // 3.2e-4 where it clips
    // tanh_ratio stands for tanh(x) / x. The neighbourhood of zero is left to the separate check
    // below, which expects the limit 1. At -8 the clipped tanh gives -1 / -8 = 0.125.
    if (std::fabs(x) > 1e-3f) {
      EXPECT_NEAR(tanh_ratio(x) * x, tanh_pade(x), 1e-5) << x;
    }
  }
  EXPECT_EQ(tanh_pade(100.0f), 1.0f);
  EXPECT_EQ(tanh_pade(-100.0f), -1.0f);
  EXPECT_FLOAT_EQ(tanh_ratio(-8.0f), 0.125f);
  EXPECT_FLOAT_EQ(tanh_ratio(0.0f), 1.0f);
}

// A sawtooth VCO 1 running at a fixed increment: the first output after a few steps.
float sawtooth_at(double cycles_per_step, uint32_t start_phase, float& phase_out) {
  OscState<float> one, two;
  // The phase is a 32-bit integer in which 2^32 is one cycle. The fraction is cut off in the
  // conversion, so the real increment can be slightly below the requested one.
  const auto increment = static_cast<uint32_t>(cycles_per_step * 4294967296.0);
  one.increment = increment;
  one.increment_f = static_cast<float>(increment);
  // Unsigned subtraction wraps round, so this also works for a start phase smaller than the
  // increment.
  one.phase = start_phase - increment;  // the step lands on start_phase
  const OscOut<float> out = oscillator_step<OscKind::Sawtooth>(one, two, 0u, 0.7f);
  phase_out = unit_phase<float>(one.phase);
  return out.vco1;
}

struct FadeCase {
  double dt;
  float fundamental_share;
};

class HighPitchFade : public testing::TestWithParam<FadeCase> {};

TEST_P(HighPitchFade, BlendsLinearlyIntoTheFundamentalFrom025To045) {
  const FadeCase c = GetParam();
  float p = 0.0f;
  // The phase lands on 0x90000000, or 0.5625 of a cycle, which is 0.4375 from the nearest edge.
  // That is 4.4 steps at dt 0.1, where the correction is zero, but only about 1.5 steps at dt 0.3,
  // where it counts.
  const float y = sawtooth_at(c.dt, 0x80000000u + 0x10000000u, p);
  // The increment is rebuilt from the truncated integer so that it matches the oscillator's own
  // value; the exact comparison below depends on that.
  const float dt = static_cast<float>(static_cast<uint32_t>(c.dt * 4294967296.0)) * 0x1p-32f;
  const float wave = 2.0f * (p - 0.5f) + falling_edge(edge_distance(p, 0.0f, 1.0f / dt));
  // The first harmonic of the rising ramp 2p - 1 is -2/pi times the sine of its phase.
  const float fundamental = -TWO_OVER_PI * fast_sine(p);
  if (c.dt < 0.25) {
    EXPECT_EQ(y, wave);
  } else {
    EXPECT_NEAR(y, (1.0f - c.fundamental_share) * wave + c.fundamental_share * fundamental, 1e-5f);
  }
}

// The share is (dt - 0.25) / 0.2, so 0.3 gives 0.25, 0.35 gives 0.5 and 0.45 gives 1.
INSTANTIATE_TEST_SUITE_P(Path, HighPitchFade,
                         testing::Values(FadeCase{0.1, 0.0f}, FadeCase{0.3, 0.25f},
                                         FadeCase{0.35, 0.5f}, FadeCase{0.45, 1.0f}));

TEST(Oscillator, ZeroIncrementHoldsTheNaiveWaveWithoutCorrections) {
  float p = 0.0f;
  // The plain ramp gives 2 * (0 - 0.5) = -1 here. A correction at distance zero would shift it by
  // a full 1.
  EXPECT_EQ(sawtooth_at(0.0, 0u, p), -1.0f);  // exactly on the edge, but no frequency: no blep
}

TEST(Noise, EveryDefaultGeneratorGetsItsOwnSeed) {
  std::set<uint64_t> seeds;
  for (int i = 0; i < 100; ++i) seeds.insert(AvalancheNoise().seed);
  EXPECT_EQ(seeds.size(), 100u);
  EXPECT_EQ(AvalancheNoise(0).seed, AvalancheNoise::GOLDEN);  // state 0 would stay 0
}

TEST(Noise, DrawsStayWithinTheGainAndRestartAtTheSeed) {
  NoiseBank<float> noise;
  noise.configure({AvalancheNoise(12345)});
  noise.set_rate(96000.0);  // gain 1
  noise.reset(0);
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) {
    // The state is copied before the step, so the draw checked here advances the copy and leaves
    // the bank's own sequence untouched.
    uint64_t state = noise.state[0];
    const float w = xorshift_signed(state);
    EXPECT_GE(w, -1.0f);
    EXPECT_LT(w, 1.0f);
    first.push_back(noise.step().white);
  }
  noise.reset(0);
  // The comparison is exact, and the assertion stops at the first difference instead of reporting
  // up to a thousand.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(noise.step().white, first[static_cast<size_t>(i)]);
}

}  // namespace
}  // namespace zorbel_engine
