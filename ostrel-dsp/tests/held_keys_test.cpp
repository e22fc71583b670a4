// HeldKeys: last-note priority, re-press, overflow and the key kept after the last release.
#include "ostrel_dsp/held_keys.hpp"

#include <gtest/gtest.h>

namespace ostrel_dsp {
namespace {

// Presses and lifts keys on HeldKeys objects and reads back count, order and current key. Index 0
// is the oldest held key and current() the newest, while down() answers whether a different key
// was already held. Each test builds its own objects, so no state carries over.
TEST(HeldKeys, NewestKeyIsCurrentAndReleaseReturnsToThePreviousOne) {
  HeldKeys held;
  EXPECT_FALSE(held.down(60));
  EXPECT_TRUE(held.down(64));
  EXPECT_EQ(held.current(), 64);
  held.up(64);
  EXPECT_EQ(held.current(), 60);
  held.up(60);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.current(), 60) << "the last key lifted stays readable";
}

TEST(HeldKeys, PressingAHeldKeyAgainMovesItToNewestWithoutDuplicating) {
  HeldKeys held;
  held.down(60);
  held.down(64);
  EXPECT_TRUE(held.down(60));
  EXPECT_EQ(held.count(), 2);
  EXPECT_EQ(held.current(), 60);
  EXPECT_EQ(held[0], 64);
  EXPECT_FALSE(HeldKeys{}.down(1));
  HeldKeys single;
  single.down(7);
  EXPECT_FALSE(single.down(7)) << "the same key alone is not another key";
}

TEST(HeldKeys, SeventeenthKeyDropsTheOldest) {
  HeldKeys held;
  // Keys 40 to 56 go in; the last press pushes out 40, leaving 41 in slot 0.
  for (uint8_t k = 0; k < 17; ++k) held.down(40 + k);
  EXPECT_EQ(held.count(), HeldKeys::CAPACITY);
  EXPECT_EQ(held[0], 41);
  EXPECT_EQ(held.current(), 56);
}

TEST(HeldKeys, LiftingAKeyThatIsNotHeldChangesNothing) {
  HeldKeys held;
  held.down(60);
  held.up(60);
  // With nothing held, lifting 72 must not replace the remembered 60.
  held.up(72);
  EXPECT_EQ(held.current(), 60);
  held.down(50);
  held.up(72);
  EXPECT_EQ(held.count(), 1);
  EXPECT_EQ(held.current(), 50);
}

}  // namespace
}  // namespace ostrel_dsp
