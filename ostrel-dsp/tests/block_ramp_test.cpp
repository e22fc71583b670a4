// Tests of the per-sample control ramp.
#include "ostrel_dsp/block_ramp.hpp"

#include <gtest/gtest.h>

namespace ostrel_dsp {
namespace {

TEST(BlockRamp, WalksFromThePreviousTargetAndLandsExactly) {
  BlockRamp ramp;
  ramp.jump(1.0);
  ramp.set_target(0.25);
  EXPECT_DOUBLE_EQ(ramp.current, 1.0);
  double first = ramp.advance();
  EXPECT_DOUBLE_EQ(first, 1.0 - 0.75 / 32.0);
  for (int i = 1; i < 32; ++i) ramp.advance();
  EXPECT_EQ(ramp.current, 0.25);
  // A new segment starts from the old target even if the ramp was cut short.
  ramp.set_target(0.5);
  ramp.advance();
  ramp.set_target(0.0);
  EXPECT_DOUBLE_EQ(ramp.current, 0.5);
  EXPECT_DOUBLE_EQ(ramp.step, -0.5 / 32.0);
}

TEST(BlockRamp, JumpStopsTheRamp) {
  BlockRamp ramp;
  ramp.set_target(1.0);
  ramp.jump(0.3);
  EXPECT_EQ(ramp.advance(), 0.3);
  EXPECT_EQ(ramp.advance(), 0.3);
}

}  // namespace
}  // namespace ostrel_dsp
