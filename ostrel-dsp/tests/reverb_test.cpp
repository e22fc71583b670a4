// Tests of the feedback delay network reverb: loop gain, decay, spreading, dry path, restart.
#include "ostrel_dsp/fx/reverb.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fx_checks.hpp"

namespace ostrel_dsp {
namespace {

using testing::rms;

// Checks the reverb from two sides: the values it derives from its settings (loop gain, low cut,
// size scale) and the sound it gives for an impulse, a noise burst, sines and silence. Tests set
// parameters first, then run buffers in place, so left and right hold the output afterwards.
// Settings and tail live in the reverb object, which is why the restart and glide tests keep using
// one object across several steps.
constexpr float RATE = 48000.0f;

// Mix 1 removes the dry signal and zero damping adds no extra loss, so what is measured is the
// network's own decay.
ReverbParams wet_only(float size, float decay_s) {
  return {.size = size, .decay_s = decay_s, .damp = 0.0f, .mix = 1.0f, .low_cut_hz = 20.0f,
          .on = true};
}

struct GainCase {
  float size;
  float decay_s;
  float gain;
};

TEST(FdnReverb, LoopGainFollowsSizeAndDecayAtAnyRate) {
  // The finite gains fit 10^(-3 d / decay), with d about 0.0514 s times the size scale. For the
  // first row 0.0514 x 1.1 / 2.5 = 0.0226, giving 0.855. Infinite decay would give 1, a loop that
  // loses nothing, so the expected value stops at 0.999.
  const GainCase cases[] = {{0.5f, 2.5f, 0.85543f},
                            {0.0f, 0.2f, 0.70125f},
                            {1.0f, 10.0f, 0.93148f},
                            {0.0f, 0.05f, 0.0f},  // treated as 0.1 s, checked below
                            {1.0f, INFINITY, 0.999f}};
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    for (const GainCase& c : cases) {
      FdnReverb reverb(rate);
      reverb.set_params(wet_only(c.size, c.decay_s));
      float expected = c.gain;
      // The table's 0 is only a placeholder for this row; the expected gain comes from a second
      // reverb set to 0.1 s.
      if (c.decay_s < 0.1f) {
        FdnReverb floor(rate);
        floor.set_params(wet_only(c.size, 0.1f));
        expected = floor.loop_gain();
      }
      EXPECT_NEAR(reverb.loop_gain(), expected, 2e-5) << rate << " " << c.size << " " << c.decay_s;
    }
  }
  // Default settings at construction: size 0.5 (scale 1.1) and 2.5 s.
  EXPECT_NEAR(FdnReverb(RATE).loop_gain(), 0.85543f, 2e-5);
}

TEST(FdnReverb, LowCutStaysBelowTheNyquistMargin) {
  FdnReverb reverb(2000.0f);
  ReverbParams params = wet_only(0.5f, 1.0f);
  params.low_cut_hz = 1000.0f;
  reverb.set_params(params);
  // 900 Hz is 0.45 of the 2000 Hz rate, below the requested 1000 Hz, which is the Nyquist
  // frequency itself.
  EXPECT_FLOAT_EQ(reverb.low_cut_hz(), 900.0f);
}

TEST(FdnReverb, LeftImpulseReachesBothOutputsAfterTheShortestLine) {
  FdnReverb reverb(RATE);
  reverb.set_params(wet_only(0.5f, 2.0f));
  std::vector<float> left(RATE, 0.0f);
  std::vector<float> right(RATE, 0.0f);
  left[0] = 1.0f;
  testing::run(reverb, left, right);
  // Shortest line 0.0297 s x 1.1, modulated by at most 2 samples, plus one frame.
  const std::size_t first = static_cast<std::size_t>(0.0297 * 1.1 * RATE);
  // Here first is 1568 (1568.16 cut), so frames 0 to 1564 must be exactly silent and the arrival
  // must fall within 1565 to 1572.
  EXPECT_EQ(testing::peak(std::span<const float>(left).first(first - 3)), 0.0f);
  EXPECT_GT(testing::peak(std::span<const float>(left).subspan(first - 3, 8)), 0.01f);
  // Only the left input was fed, so energy on the right shows that the network spreads it across.
  EXPECT_GT(rms(std::span<const float>(right).subspan(RATE / 10)), 1e-3);
}

TEST(FdnReverb, TailFallsSixtyDecibelsOverTheDecayTime) {
  for (float decay : {0.5f, 1.0f, 2.0f}) {
    FdnReverb reverb(RATE);
    reverb.set_params(wet_only(0.5f, decay));
    const std::size_t frames = static_cast<std::size_t>(RATE * decay);
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(frames, 0.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (std::size_t i = 0; i < 480; ++i) left[i] = right[i] = noise(random);
    testing::run(reverb, left, right);
    // Compare two windows half the decay time apart: expect 30 dB between them.
    const std::size_t window = frames / 10;
    // For a decay of 1 s the windows start at frames 9600 and 33600, 24000 apart. Starting a fifth
    // of the way in keeps both clear of the 480-frame burst.
    const std::size_t early = frames / 5;
    const std::size_t late = early + frames / 2;
    const double drop = testing::db(rms(std::span<const float>(left).subspan(early, window)) /
                                    rms(std::span<const float>(left).subspan(late, window)));
    EXPECT_NEAR(drop, 30.0, 5.0) << decay;
  }
}

TEST(FdnReverb, MixZeroPassesTheDryInputExactly) {
  FdnReverb reverb(RATE);
  ReverbParams params = wet_only(0.5f, 2.0f);
  params.mix = 0.0f;
  reverb.set_params(params);
  std::vector<float> left = testing::sine(330.0, RATE, 4800, 0.7);
  std::vector<float> right = testing::sine(550.0, RATE, 4800, 0.7);
  const std::vector<float> dry_l = left;
  const std::vector<float> dry_r = right;
  testing::run(reverb, left, right);
  // The reverb is still running, so the exact match below comes from the mix and not from a
  // bypass.
  EXPECT_TRUE(reverb.active());
  EXPECT_EQ(left, dry_l);
  EXPECT_EQ(right, dry_r);
}

TEST(FdnReverb, NoTailReturnsAfterItStartsAgain) {
  FdnReverb reverb(RATE);
  // The longest tail is chosen on purpose: at 10 s it loses only about 6 dB during the one-second
  // fade, so uncleared memory would show after the restart.
  ReverbParams params = wet_only(1.0f, 10.0f);
  reverb.set_params(params);
  std::vector<float> left = testing::sine(220.0, RATE, 9600, 0.5);
  std::vector<float> right = left;
  testing::run(reverb, left, right);

  params.on = false;
  reverb.set_params(params);
  std::vector<float> fade_l(48000, 0.0f);
  std::vector<float> fade_r(48000, 0.0f);
  testing::run(reverb, fade_l, fade_r);
  ASSERT_FALSE(reverb.active());

  params.on = true;
  reverb.set_params(params);
  std::vector<float> again_l(9600, 0.0f);
  std::vector<float> again_r(9600, 0.0f);
  testing::run(reverb, again_l, again_r);
  EXPECT_EQ(testing::peak(again_l), 0.0f);
  EXPECT_EQ(testing::peak(again_r), 0.0f);
}

TEST(FdnReverb, SizeGlidesWhileRunningAndJumpsAfterReset) {
  FdnReverb reverb(RATE);
  reverb.set_params(wet_only(0.0f, 2.0f));
  EXPECT_FLOAT_EQ(reverb.size_scale(), 1.1f);  // built at the default size, glides from there
  std::vector<float> left(RATE / 2, 0.0f);
  std::vector<float> right(RATE / 2, 0.0f);
  testing::run(reverb, left, right);  // one 500 ms time constant
  // The way from 1.1 to 0.2 is 0.9; one time constant covers about 0.63 of it, leaving the scale
  // near 0.53.
  EXPECT_NEAR((1.1f - reverb.size_scale()) / 0.9f, 1.0 - std::exp(-1.0), 0.01);
  // Without this reset the scale would glide on from about 0.53 instead of starting at 2.0.
  reverb.reset();
  reverb.set_params(wet_only(1.0f, 2.0f));
  EXPECT_FLOAT_EQ(reverb.size_scale(), 2.0f);
}

}  // namespace
}  // namespace ostrel_dsp
