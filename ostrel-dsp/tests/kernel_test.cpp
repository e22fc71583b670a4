// Tests of the wet level shared by every effect kernel.
#include "ostrel_dsp/fx/kernel.hpp"

#include <gtest/gtest.h>

namespace ostrel_dsp {
namespace {

TEST(WetLevel, FirstSettingJumpsLaterOnesFade) {
  WetLevel level;
  level.coefficient = 0.1f;
  level.configure(true, 0.7f);
  EXPECT_EQ(level.current, 0.7f);
  level.configure(true, 1.5f);  // mix limited to 1
  EXPECT_EQ(level.target, 1.0f);
  EXPECT_EQ(level.current, 0.7f);
  level.advance();
  EXPECT_FLOAT_EQ(level.current, 0.73f);
}

TEST(WetLevel, ReportsTheStartOnceAndLandsExactlyOnZero) {
  WetLevel level;
  level.coefficient = 0.5f;
  level.configure(false, 1.0f);
  EXPECT_FALSE(level.active());
  level.configure(true, 1.0f);
  EXPECT_TRUE(level.advance());  // starts running here: memories get cleared
  EXPECT_FALSE(level.advance());
  level.configure(false, 1.0f);
  int steps = 0;
  while (level.active() && steps < 100) {
    EXPECT_FALSE(level.advance());
    ++steps;
  }
  EXPECT_EQ(level.current, 0.0f);
  EXPECT_FALSE(level.running);
  EXPECT_LT(steps, 30);
  level.reset();
  level.configure(true, NAN);  // a bad mix lands on 0, not NaN
  EXPECT_EQ(level.current, 0.0f);
  EXPECT_TRUE(level.active());
}

TEST(WetLevel, ReachesAFullLevelExactlyEvenWithASlowFade) {
  for (float time_s : {0.01f, 0.03f, 0.5f}) {
    WetLevel level;
    level.coefficient = smoothing_coefficient(time_s, 384000.0f);
    level.configure(false, 1.0f);
    level.configure(true, 1.0f);
    int steps = 0;
    while (level.current != 1.0f && steps < 10000000) {
      level.advance();
      ++steps;
    }
    EXPECT_EQ(level.current, 1.0f) << time_s;
  }
}

TEST(Glide, ArrivesAtLargeTargetsWithoutJumping) {
  // A delay time of seconds in samples: the plain one-pole step stalls samples short.
  float current = 18000.0f;
  const float target = 96000.0f;
  const float coefficient = smoothing_coefficient(0.1f, 48000.0f);
  float largest_step = 0.0f;
  int steps = 0;
  while (current != target && steps < 1000000) {
    const float before = current;
    glide(current, target, coefficient);
    if (steps > 48000) largest_step = std::fmax(largest_step, current - before);
    ++steps;
  }
  EXPECT_EQ(current, target);
  EXPECT_LT(largest_step, 0.01f);  // the last stretch is crept, not jumped
}

}  // namespace
}  // namespace ostrel_dsp
