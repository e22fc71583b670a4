// Tests of the look-ahead limiter and its on/off wrapper.
#include "ostrel_dsp/fx/limiter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fx_checks.hpp"

namespace ostrel_dsp {
namespace {

// Feeds sines, square waves, constants and wild values through the limiter, either bare or inside
// the wrapper that fades it in and out. The bare tests call process frame by frame and read
// gain(), while the wrapped ones set parameters first and then run whole buffers in place. Order
// matters there: the first set_params jumps to its level and later ones fade, so several tests set
// off before on.
constexpr float RATE = 48000.0f;

Bypassable<StereoLimiter> fully_on(float rate) {
  Bypassable<StereoLimiter> limiter = master_limiter(rate);
  limiter.set_params({.on = true});  // the first setting jumps, no fade-in
  return limiter;
}

TEST(StereoLimiter, QuietSignalOnlyDelayedByTheLookAhead) {
  // Each delay is 2 ms in whole frames: 48000 x 0.002 = 96, and 44100 x 0.002 = 88.2 gives 88.
  const struct {
    float rate;
    std::size_t delay;
  } cases[] = {{48000.0f, 96}, {44100.0f, 88}, {96000.0f, 192}, {8000.0f, 16}};
  for (const auto& c : cases) {
    Bypassable<StereoLimiter> limiter = fully_on(c.rate);
    EXPECT_EQ(limiter.kernel().delay_frames(), c.delay);
    // The left level sits right at the 0.931 ceiling, so the gain has to stay exactly 1 and the
    // delayed samples can be compared bit for bit.
    const std::vector<float> in_l = testing::sine(440.0, c.rate, 4096, 0.931);
    const std::vector<float> in_r = testing::sine(620.0, c.rate, 4096, 0.5);
    std::vector<float> left = in_l;
    std::vector<float> right = in_r;
    testing::run(limiter, left, right);
    for (std::size_t i = 0; i < left.size(); ++i) {
      const float want_l = i < c.delay ? 0.0f : in_l[i - c.delay];
      const float want_r = i < c.delay ? 0.0f : in_r[i - c.delay];
      ASSERT_EQ(left[i], want_l) << c.rate << " frame " << i;
      ASSERT_EQ(right[i], want_r) << c.rate << " frame " << i;
    }
  }
}

TEST(StereoLimiter, FullScaleSquareIsBroughtDownToTheCeiling) {
  Bypassable<StereoLimiter> limiter = fully_on(RATE);
  std::vector<float> left(9600);
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = (i / 100) % 2 ? 1.0f : -1.0f;
  std::vector<float> right(left.size(), 0.2f);
  testing::run(limiter, left, right);
  // During the attack the output may still exceed 0.931, so the whole run is held only to 1.0.
  EXPECT_LE(testing::peak(left), 1.0f);
  // After 10 ms (5 attack time constants) the peaks sit at the ceiling.
  EXPECT_NEAR(testing::peak(std::span<const float>(left).subspan(480 + 96)), 0.931f, 0.002f);
  // The right channel is far below the ceiling by itself; it is scaled too because both channels
  // share one gain.
  EXPECT_NEAR(right.back(), 0.2f * 0.931f, 0.001f);
}

TEST(StereoLimiter, RecoversWithTheReleaseTimeAndHoldsWithinTheWindow) {
  StereoLimiter limiter(RATE);
  for (int i = 0; i < 4800; ++i) limiter.process(2.0f, 0.0f);
  const float held = limiter.gain();
  EXPECT_NEAR(held, 0.931f / 2.0f, 1e-3f);
  // A peak again within the window keeps the gain down.
  for (int i = 0; i < 90; ++i) limiter.process(0.0f, 0.0f);
  // This peak comes while the earlier loud frames are still inside the window, and on the other
  // channel, so it also shows that either side holds the shared gain.
  limiter.process(0.0f, 2.0f);
  for (int i = 0; i < 96; ++i) limiter.process(0.0f, 0.0f);
  EXPECT_NEAR(limiter.gain(), held, 1e-3f);
  // Once the window has passed the last peak, the gain rises with a 100 ms time constant.
  limiter.process(0.0f, 0.0f);
  // Measured once release has begun; 4800 frames are 100 ms, so the distance to unity should
  // shrink to 1/e, about 0.37 of this value.
  const float start = limiter.gain();
  for (int i = 0; i < 4800; ++i) limiter.process(0.0f, 0.0f);
  EXPECT_NEAR((1.0f - limiter.gain()) / (1.0f - start), std::exp(-1.0f), 0.01f);
}

TEST(StereoLimiter, ClearGivesExactSilenceAndUnityGain) {
  StereoLimiter limiter(RATE);
  for (int i = 0; i < 1000; ++i) limiter.process(3.0f, -3.0f);
  limiter.clear();
  EXPECT_EQ(limiter.gain(), 1.0f);
  // 500 frames outlast the 96-frame delay, so any 3.0 left in the rings would come out here.
  for (int i = 0; i < 500; ++i) {
    const StereoFrame y = limiter.process(0.0f, 0.0f);
    ASSERT_EQ(y.left, 0.0f);
    ASSERT_EQ(y.right, 0.0f);
  }
  EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(Bypassable, SwitchingOnCrossFadesFromTheDryInputToTheClearedLimiter) {
  Bypassable<StereoLimiter> limiter = master_limiter(RATE);
  // Uses up the first setting, which jumps, so that switching on later has to fade from 0.
  limiter.set_params({.on = false});
  std::vector<float> warm_l(480, 0.8f);
  std::vector<float> warm_r(480, 0.8f);
  testing::run(limiter, warm_l, warm_r);
  EXPECT_EQ(warm_l, std::vector<float>(480, 0.8f));  // off and faded out: untouched

  limiter.set_params({.on = true});
  const std::vector<float> in = testing::sine(300.0, RATE, 96, 0.5);
  std::vector<float> left = in;
  std::vector<float> right = in;
  testing::run(limiter, left, right);
  // For the first 96 frames the freshly cleared rings give 0: the result is in x (1 - level).
  const double coefficient = 1.0 - std::exp(-1.0 / (0.01 * RATE));
  // The level steps before it is applied, so frame 0 is already scaled by about 0.998. After 96
  // frames it has reached 1 - exp(-0.2), about 0.18.
  double level = 0.0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    level += (1.0 - level) * coefficient;
    ASSERT_NEAR(left[i], in[i] * (1.0 - level), 1e-5) << i;
  }
}

TEST(Bypassable, SwitchedOnWhilePlayingReachesFullLevelAndBoundsTheOutput) {
  for (float rate : {48000.0f, 384000.0f}) {
    Bypassable<StereoLimiter> limiter = master_limiter(rate);
    limiter.set_params({.on = false});
    limiter.set_params({.on = true});
    std::vector<float> left(static_cast<std::size_t>(rate / 2), 0.3f);
    std::vector<float> right(left.size(), 0.3f);
    testing::run(limiter, left, right);
    // Must be exact: a level short of 1 by 0.00001 would let 10 of the 1e6 dry input below
    // through.
    EXPECT_EQ(limiter.level().current, 1.0f) << rate;
    std::vector<float> loud_l(4096, 1e6f);
    std::vector<float> loud_r(4096, -1e6f);
    testing::run(limiter, loud_l, loud_r);
    EXPECT_LE(testing::peak(loud_l), 1.0f) << rate;
    EXPECT_LE(testing::peak(loud_r), 1.0f) << rate;
  }
}

TEST(Bypassable, FadesOutAndThenPassesUntouched) {
  Bypassable<StereoLimiter> limiter = fully_on(RATE);
  limiter.set_params({.on = false});
  std::vector<float> left(RATE, 0.5f);
  std::vector<float> right(RATE, 0.5f);
  testing::run(limiter, left, right);
  EXPECT_FALSE(limiter.active());
  EXPECT_EQ(left.back(), 0.5f);
}

TEST(StereoLimiter, OutputStaysBoundedForAnyInput) {
  Bypassable<StereoLimiter> limiter = fully_on(RATE);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> wild(-50.0f, 50.0f);
  const float specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
  std::vector<float> left(20000);
  std::vector<float> right(20000);
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Strides 97 and 89 share no factor, so special values hit both channels together only at
    // frames 0, 8633 and 17266. The fixed seed keeps the run repeatable.
    left[i] = i % 97 == 0 ? specials[(i / 97) % 6] : wild(random);
    right[i] = i % 89 == 0 ? specials[(i / 89) % 6] : wild(random);
  }
  testing::run(limiter, left, right);
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Both comparisons are false for NaN, so a NaN output fails here as well.
    ASSERT_TRUE(left[i] >= -1.0f && left[i] <= 1.0f) << i << " " << left[i];
    ASSERT_TRUE(right[i] >= -1.0f && right[i] <= 1.0f) << i << " " << right[i];
  }
}

}  // namespace
}  // namespace ostrel_dsp
