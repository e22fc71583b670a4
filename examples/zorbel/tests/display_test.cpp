// Display functions: shown ranges, monotonic sweeps and inverse pairs.
#include "zorbel/display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zorbel_engine/audio_taper.hpp"

namespace zorbel::display {
namespace {

// Checks the functions that turn a stored parameter value into its shown number and back. Two
// tests walk one table of function pairs, first comparing the shown numbers at both ends, then
// sweeping the stored range. The others cover what the sweep leaves out: infinite inputs, values
// outside the stored range and exact agreement with the engine's taper.
struct Pair {
  const char* name;
  float (*to)(float);
  float (*from)(float);
  float lo, hi;              // stored range swept
  float shown_lo, shown_hi;  // shown numbers at lo and hi
};

const float INF = std::numeric_limits<float>::infinity();

const Pair PAIRS[] = {
    {"percent", percent, from_percent, 0.0f, 1.0f, 0.0f, 100.0f},
    {"percent (depth)", percent, from_percent, -1.0f, 1.0f, -100.0f, 100.0f},
    {"coarse_semitones", coarse_semitones, coarse_position, 0.0f, 1.0f, 0.0f, 24.0f},
    {"fine_cents", fine_cents, fine_position, -1.0f, 1.0f, -50.0f, 50.0f},
    {"cutoff_hz", cutoff_hz, cutoff_marks, 0.0f, 10.0f, 20.0f, 20480.0f},
    {"attack_seconds", attack_seconds, attack_position, 0.0f, 1.0f, 0.002f, 1.0f},
    {"decay_seconds", decay_seconds, decay_position, 0.0f, 1.0f, 0.15f, INF},
    {"vibrato_hz", vibrato_hz, vibrato_position, 0.0f, 1.0f, 2.0f, 15.0f},
    {"vibrato_depth_hz", vibrato_depth_hz, vibrato_depth_position, 0.0f, 1.0f, 0.0f, 27.0f},
    {"repeat_hz", repeat_hz, repeat_position, 0.0f, 1.0f, 2.0f, 25.0f},
    {"glide_seconds", glide_seconds, glide_position, 0.0f, 1.0f, 0.0f, 2.0f},
    {"gain_db", gain_db, gain_linear, 0.0f, 2.0f, -INF, 6.0206f},
};

TEST(Display, ShownRangeEndpoints) {
  for (const Pair& p : PAIRS) {
    const float at_lo = p.to(p.lo);
    const float at_hi = p.to(p.hi);
    if (std::isinf(p.shown_lo)) {
      // Infinite ends need exact equality: a tolerance scaled by infinity would itself be infinite
      // and bound nothing.
      EXPECT_EQ(at_lo, p.shown_lo) << p.name;
    } else {
      EXPECT_NEAR(at_lo, p.shown_lo, 1e-5f * std::fmax(1.0f, std::fabs(p.shown_lo))) << p.name;
    }
    if (std::isinf(p.shown_hi)) {
      EXPECT_EQ(at_hi, p.shown_hi) << p.name;
    } else {
      // The tolerance is absolute up to 1 and relative above it, so 20480 Hz may be off by about 2
      // Hz while a 1 second attack must agree within 0.0001.
      EXPECT_NEAR(at_hi, p.shown_hi, 1e-4f * std::fmax(1.0f, std::fabs(p.shown_hi))) << p.name;
    }
  }
}

TEST(Display, SweepsRiseAndInvert) {
  constexpr int STEPS = 200;
  for (const Pair& p : PAIRS) {
    float previous = -INF;
    for (int i = 0; i <= STEPS; ++i) {
      const float v = p.lo + (p.hi - p.lo) * static_cast<float>(i) / STEPS;
      const float d = p.to(v);
      // The first point has no predecessor, and gain_db starts at -INF, which is not greater than
      // the initial previous.
      if (i > 0) {
        EXPECT_GT(d, previous) << p.name << " at " << v;
      }
      previous = d;
      // Decay at 1 and gain at 0 show infinity; their way back is checked exactly in the next
      // test.
      if (std::isfinite(d)) {
        EXPECT_NEAR(p.from(d), v, 2e-5f * std::fmax(1.0f, p.hi - p.lo)) << p.name << " at " << v;
      }
    }
  }
}

TEST(Display, InfiniteShownNumbersMapToTheEnds) {
  EXPECT_EQ(decay_position(INF), 1.0f);
  EXPECT_EQ(gain_linear(-INF), 0.0f);
}

TEST(Display, AttackBelowRangeHoldsItsFloor) {
  EXPECT_EQ(attack_seconds(-0.5f), 0.002f);
  EXPECT_FLOAT_EQ(attack_seconds(2.0f), 1.0f);
}

TEST(Display, TaperedDisplaysUseTheEngineTaper) {
  for (float v : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    EXPECT_EQ(vibrato_depth_hz(v), static_cast<float>(27.0 * zorbel_engine::audio_taper::of(v)));
    EXPECT_EQ(glide_seconds(v), static_cast<float>(2.0 * zorbel_engine::audio_taper::of(v)));
  }
  // A fixed number pins the taper itself, which the loop only compares with the engine's: 0.2 s
  // out of 2 s means a taper of 0.1 at half travel.
  EXPECT_FLOAT_EQ(glide_seconds(0.5f), 0.2f);
}

}  // namespace
}  // namespace zorbel::display
