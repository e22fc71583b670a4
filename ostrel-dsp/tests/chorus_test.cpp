// Tests of the bucket-brigade chorus and its delay line: delays, sweep, modes, imperfections.
#include "ostrel_dsp/fx/chorus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx_checks.hpp"
#include "ostrel_dsp/fx/delay_line.hpp"

namespace ostrel_dsp {
namespace {

using testing::phase_at;
using testing::rms;
using testing::sine;
using testing::wrap;

constexpr float RATE = 48000.0f;

ChorusParams wet_only(float depth) {
  return {.rate = 1.0f, .depth = depth, .mix = 1.0f, .on = true};
}

TEST(ModDelayLine, SettlesToTheSaturatedLevelOfDcAtEveryRate) {
  for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    ModDelayLine line(0.008f, rate);
    line.set_saturation(1.2f, 0.8333333f);
    line.set_output_lowpass(9000.0f);
    float y = 0.0f;
    for (int i = 0; i < static_cast<int>(0.05f * rate); ++i) y = line.process(1.0f, 0.003505f);
    // Both filters have unity gain at DC; only the saturation changes the level.
    EXPECT_NEAR(y, 0.8333333 * std::tanh(1.2), 1e-3) << rate;
  }
}

TEST(ModDelayLine, FractionalDelayDifferenceIsExact) {
  const double hz = 200.0;
  const std::vector<float> x = sine(hz, RATE, 9600, 0.1);
  auto measure = [&](float delay_s) {
    ModDelayLine line(0.008f, RATE);
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = line.process(x[i], delay_s);
    return phase_at(std::span<const float>(y).subspan(4800, 4800), hz, RATE, 4800);
  };
  const float short_s = 48.3f / RATE;
  const float long_s = 107.75f / RATE;
  const double lag_samples = wrap(measure(short_s) - measure(long_s)) / (2.0 * M_PI * hz) * RATE;
  EXPECT_NEAR(lag_samples, 107.75 - 48.3, 0.1);
}

struct LfoCase {
  bool mode;
  float rate;
  double hz;
};

TEST(StereoChorus, ModeAndRateSetTheLfoFrequency) {
  const LfoCase cases[] = {{false, 1.0f, 0.553},  {true, 1.0f, 0.898},  {true, 1.5f, 1.347},
                           {false, 0.5f, 0.2765}, {false, 3.0f, 0.8295}, {true, NAN, 0.449}};
  for (const LfoCase& c : cases) {
    StereoChorus chorus(RATE);
    chorus.set_params({.rate = c.rate, .mode = c.mode});
    // One step of the 32-bit phase is 48000 / 2^32 = 1.1e-5 Hz.
    EXPECT_NEAR(chorus.lfo_increment() * double{RATE} / 4294967296.0, c.hz, 6e-6)
        << c.mode << " " << c.rate;
  }
}

// The two lines move in opposite directions: at the start of the cycle the left line is at its
// shortest delay and the right one at its longest, 2 x depth x 1.845 ms apart.
TEST(StereoChorus, SweepsTheLinesApartByTheDepth) {
  const double hz = 100.0;
  for (float depth : {0.0f, 0.5f, 1.0f}) {
    StereoChorus chorus(RATE);
    chorus.set_params(wet_only(depth));
    std::vector<float> left = sine(hz, RATE, 1920, 0.1);
    std::vector<float> right = left;
    testing::run(chorus, left, right);
    const std::span<const float> l = std::span<const float>(left).subspan(960, 960);
    const std::span<const float> r = std::span<const float>(right).subspan(960, 960);
    const double lead = wrap(phase_at(l, hz, RATE, 960) - phase_at(r, hz, RATE, 960));
    // Mean LFO position over the window (frames 960..1920 of a 0.553 Hz triangle from -1).
    const double triangle = 1.0 - 4.0 * 0.553 * 1440.0 / RATE;
    const double expected = 2.0 * M_PI * hz * 2.0 * 0.001845 * depth * triangle;
    EXPECT_NEAR(lead, expected, 0.02 * expected + 0.005) << depth;
  }
}

TEST(StereoChorus, HissIsZeroWhenOffLinearInItsKnobAndRateIndependent) {
  auto hiss_rms = [](float hiss, float rate) {
    StereoChorus chorus(rate);
    chorus.set_params({.depth = 0.0f, .mix = 1.0f, .hiss = hiss, .on = true});
    const std::size_t frames = static_cast<std::size_t>(0.25f * rate);
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(frames, 0.0f);
    testing::run(chorus, left, right);
    return rms(std::span<const float>(left).subspan(frames / 5));
  };
  EXPECT_EQ(hiss_rms(0.0f, RATE), 0.0);
  const double full = hiss_rms(1.0f, RATE);
  EXPECT_GT(full, 1e-4);
  EXPECT_NEAR(full / hiss_rms(0.5f, RATE), 2.0, 0.05);
  // The noise is scaled with the rate so that its audible level stays the same.
  EXPECT_NEAR(hiss_rms(1.0f, 96000.0f) / full, 1.0, 0.15);
}

// How far the output is from periodic: zero for a static delay, growing with any modulation.
double wobble(const ChorusParams& params) {
  const double hz = 150.0;
  const std::size_t period = 320;
  StereoChorus chorus(RATE);
  chorus.set_params(params);
  std::vector<float> left = sine(hz, RATE, 24000, 0.2);
  std::vector<float> right = left;
  testing::run(chorus, left, right);
  std::vector<float> diff;
  for (std::size_t i = 4800; i + period < left.size(); ++i)
    diff.push_back(left[i] - left[i + period]);
  return rms(diff) / rms(std::span<const float>(left).subspan(4800));
}

TEST(StereoChorus, DriftAndRippleScaleWithTheirKnobs) {
  ChorusParams still = wet_only(0.0f);
  EXPECT_LT(wobble(still), 1e-4);
  for (int knob = 0; knob < 2; ++knob) {
    ChorusParams half = still;
    ChorusParams full = still;
    (knob == 0 ? half.drift : half.ripple) = 0.5f;
    (knob == 0 ? full.drift : full.ripple) = 1.0f;
    const double a = wobble(half);
    const double b = wobble(full);
    EXPECT_GT(a, 1e-3) << knob;
    EXPECT_NEAR(b / a, 2.0, 0.4) << knob;
  }
}

TEST(StereoChorus, KeepsItsLinesWhenItStartsAgain) {
  StereoChorus chorus(RATE);
  ChorusParams params = wet_only(1.0f);
  chorus.set_params(params);
  std::vector<float> left = sine(440.0, RATE, 4800, 0.5);
  std::vector<float> right = left;
  testing::run(chorus, left, right);

  params.on = false;
  chorus.set_params(params);
  // Fading out with the signal still playing: the lines end up full of it.
  std::vector<float> fade_l = sine(440.0, RATE, 48000, 0.5);
  std::vector<float> fade_r = fade_l;
  testing::run(chorus, fade_l, fade_r);
  ASSERT_FALSE(chorus.active());

  // Idle: passes the input untouched and its LFO stands still.
  const uint32_t phase = chorus.lfo_phase();
  std::vector<float> probe_l = sine(1000.0, RATE, 256, 0.3);
  std::vector<float> probe_r = probe_l;
  const std::vector<float> original = probe_l;
  testing::run(chorus, probe_l, probe_r);
  EXPECT_EQ(probe_l, original);
  EXPECT_EQ(chorus.lfo_phase(), phase);

  // On again with silence in: whatever the lines still held comes out.
  params.on = true;
  chorus.set_params(params);
  std::vector<float> again_l(64, 0.0f);
  std::vector<float> again_r(64, 0.0f);
  testing::run(chorus, again_l, again_r);
  EXPECT_GT(testing::peak(again_l), 1e-4);

  // Reset empties them.
  chorus.reset();
  chorus.set_params(params);
  std::vector<float> fresh_l(256, 0.0f);
  std::vector<float> fresh_r(256, 0.0f);
  testing::run(chorus, fresh_l, fresh_r);
  EXPECT_EQ(testing::peak(fresh_l), 0.0f);
}

}  // namespace
}  // namespace ostrel_dsp
