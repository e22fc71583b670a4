// Meter ballistics and the scope trigger.
#include "weftline_core/telemetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace weftline_core {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// What the default style must show t ms after a 0 dB peak followed by silence: the level falls at
// 24 dB/s at once, the hold waits 1500 ms and then falls at 24 dB/s, and either is gone below -49.
float expected_level(double t) {
  // 24 dB/s is 0.024 dB per ms: 1000 ms gives -24 dB, and the level passes -49 after about 2042
  // ms.
  const double db = -0.024 * t;
  return db < -49.0 ? -INF : static_cast<float>(db);
}
float expected_hold(double t) {
  // The hold makes the same fall 1500 ms later, so it passes -49 at about 3542 ms.
  const double db = t <= 1500.0 ? 0.0 : -0.024 * (t - 1500.0);
  return db < -49.0 ? -INF : static_cast<float>(db);
}

void expect_db(float actual, float expected, double t) {
  // Infinities are compared for equality because the difference of two equal ones is NaN, which no
  // tolerance can accept.
  if (std::isinf(expected)) {
    EXPECT_EQ(actual, expected) << "at " << t << " ms";
  } else {
    EXPECT_NEAR(actual, expected, 2e-3f) << "at " << t << " ms";
  }
}

TEST(Ballistics, FullScalePeakThenSilenceFallsAndHolds) {
  struct Schedule {
    const char* name;
    std::vector<double> ticks_ms;  // after the peak at 0
  };
  std::vector<Schedule> schedules = {{"every 16 ms", {}}, {"every 50 ms", {}}, {"irregular", {}}};
  // Both regular schedules run past 3542 ms, so the hold has also gone by the final check.
  for (double t = 16; t < 4000; t += 16) schedules[0].ticks_ms.push_back(t);
  for (double t = 50; t < 4000; t += 50) schedules[1].ticks_ms.push_back(t);
  // A tick straddling the end of the hold time, and long gaps.
  schedules[2].ticks_ms = {700, 1400, 1900, 2030, 2060, 3000, 3500, 3530, 3560, 5000};

  for (const Schedule& s : schedules) {
    SCOPED_TRACE(s.name);
    const MeterStyle style;
    Ballistics b;
    EXPECT_TRUE(b.update(2, {1.0f, 1.0f}, style, 0.0));
    EXPECT_EQ(b.level[0], 0.0f);
    EXPECT_EQ(b.hold[0], 0.0f);
    for (double t : s.ticks_ms) {
      // The expected values depend on the time since the peak alone, so the state must come out
      // the same however the ticks divide that time.
      b.update(2, {0.0f, 0.0f}, style, t);
      for (int c = 0; c < 2; ++c) {
        expect_db(b.level[c], expected_level(t), t);
        expect_db(b.hold[c], expected_hold(t), t);
        EXPECT_GE(b.hold[c], b.level[c]) << "the hold never falls below the level";
      }
    }
    EXPECT_EQ(b.reading(), (MeterReading{2, {-INF, -INF}, {-INF, -INF}})) << "gone below -49 dB";
  }
}

TEST(Ballistics, SteadyPeaksStopRepublishing) {
  struct Case {
    const char* name;
    uint64_t channels;
    std::array<float, 2> even, odd;  // peaks of even and odd ticks
  };
  const std::vector<Case> cases = {
      {"steady stereo", 2, {0.5f, 0.25f}, {0.5f, 0.25f}},
      {"silence", 2, {0.0f, 0.0f}, {0.0f, 0.0f}},
      {"steady mono", 1, {0.8f, 0.0f}, {0.8f, 0.0f}},
      {"wobble below 0.05 dB", 2, {1.0f, 1.0f}, {1.0f, 0.9995f}},
  };
  for (const Case& c : cases) {
    const MeterStyle style;
    Ballistics b;
    int changes = 0;
    for (int tick = 0; tick < 200; ++tick) {
      // update returns whether the reading changed enough to publish. In silence the first tick
      // still counts, because the channel count goes from 0 to 2. In the wobble case 0.9995 is
      // about -0.004 dB, too small a step to publish.
      changes += b.update(c.channels, tick % 2 ? c.odd : c.even, style, tick * 16.0) ? 1 : 0;
    }
    EXPECT_EQ(changes, 1) << c.name << ": only the first tick publishes";
  }
}

TEST(Ballistics, ChannelCountOnlyGrows) {
  const MeterStyle style;
  Ballistics b;
  EXPECT_FALSE(b.update(0, {1.0f, 1.0f}, style, 0.0)) << "no channels: nothing to show";
  EXPECT_EQ(b.reading(), MeterReading{});
  EXPECT_TRUE(b.update(1, {0.5f, 1.0f}, style, 10.0));
  EXPECT_EQ(b.channels, 1u);
  // The peak of 1.0 passed for the second channel must be ignored while only one channel is
  // reported.
  EXPECT_EQ(b.level[1], -INF) << "the second channel is not read yet";
  EXPECT_TRUE(b.update(5, {0.5f, 0.5f}, style, 20.0)) << "a channel more, counted up to two";
  EXPECT_EQ(b.channels, 2u);
  b.update(1, {0.5f, 0.0f}, style, 30.0);
  EXPECT_EQ(b.channels, 2u) << "never shrinks";
  // The level starts at about -6.02 dB and falls for 10 ms, or 0.24 dB. The channel is still
  // updated although the caller now reports only one.
  EXPECT_LT(b.level[1], 20.0f * std::log10(0.5f)) << "the silent second channel falls";
}

TEST(Ballistics, NaNPeakLetsTheLevelFall) {
  const MeterStyle style;
  Ballistics b;
  b.update(2, {1.0f, 1.0f}, style, 0.0);
  EXPECT_TRUE(b.update(2, {NaN, 1.0f}, style, 100.0));
  // A NaN peak counts as no peak: 100 ms at 0.024 dB per ms is 2.4 dB. The hold is still within
  // its 1500 ms wait and stays at 0.
  EXPECT_NEAR(b.level[0], -2.4f, 1e-4f);
  EXPECT_EQ(b.hold[0], 0.0f);
  EXPECT_EQ(b.level[1], 0.0f);
}

TEST(Ballistics, InfinitePeakFallsLikeAnyOther) {
  const MeterStyle style;
  Ballistics b;
  b.update(2, {INF, 0.5f}, style, 0.0);
  // The level has to be limited to the top of the scale, since an infinite level would stay
  // infinite whatever is subtracted from it.
  EXPECT_EQ(b.level[0], style.top_db) << "full scale and then some: every segment lit";
  for (double t = 50; t <= 5000; t += 50) b.update(2, {0.0f, 0.0f}, style, t);
  EXPECT_EQ(b.reading(), (MeterReading{2, {-INF, -INF}, {-INF, -INF}}));
}

TEST(Ballistics, ClockSteppingBackDoesNotRaiseTheLevel) {
  const MeterStyle style;
  Ballistics b;
  b.update(1, {1.0f, 0.0f}, style, 1000.0);
  b.update(1, {0.0f, 0.0f}, style, 1100.0);
  const float level = b.level[0];
  // The clock goes back 600 ms. Used as it stands, that negative time would raise the level by
  // 14.4 dB.
  b.update(1, {0.0f, 0.0f}, style, 500.0);
  EXPECT_LE(b.level[0], level);
}

std::vector<float> silence() { return std::vector<float>(4096, 0.0f); }

// The trigger arms on a sample below -level and fires at the next sample that reaches zero. The
// last such start with a whole window after it wins; without one, the newest window is used, here
// 4096 - 1024 = 3072.
TEST(Trigger, ChoosesTheLastRisingCrossingAfterADip) {
  struct Case {
    const char* name;
    std::vector<float> buffer;
    std::size_t start;
  };
  std::vector<Case> cases;
  cases.push_back({"silence: the newest window", silence(), 3072});
  cases.push_back({"DC", std::vector<float>(4096, 0.5f), 3072});
  cases.push_back({"negative DC never rises", std::vector<float>(4096, -0.5f), 3072});
  {
    std::vector<float> noise = silence();
    // The samples alternate around zero but never get below -0.01, so no crossing is armed.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = (i % 2) ? 0.009f : -0.009f;
    cases.push_back({"noise above the trigger level", noise, 3072});
  }
  {
    std::vector<float> b = silence();
    b[1999] = -0.5f;
    b[2000] = 0.2f;
    cases.push_back({"one dip and rise", b, 2000});
  }
  {
    std::vector<float> b = silence();
    b[1500] = -0.5f;
    // Arming must last through samples that are negative yet above -level, until the signal
    // reaches zero at 1600.
    for (std::size_t i = 1501; i < 1600; ++i) b[i] = -0.001f;  // below zero, above -level
    b[1600] = 0.3f;
    cases.push_back({"armed earlier, rises later", b, 1600});
  }
  {
    std::vector<float> b(4096, 0.5f);
    b[1999] = -0.005f;  // never below -level: not armed
    cases.push_back({"shallow dip does not arm", b, 3072});
  }
  {
    std::vector<float> b = silence();
    b[999] = -0.5f;
    b[1000] = 0.5f;
    // A window from 3500 would end at 4524, beyond the 4096 samples, so the earlier crossing at
    // 1000 is chosen.
    b[3499] = -0.5f;  // too late: no whole window after it
    b[3500] = 0.5f;
    cases.push_back({"crossing without a whole window after it", b, 1000});
  }
  {
    std::vector<float> b = silence();
    // 3072 + 1024 is exactly 4096, so this crossing just fits.
    b[3071] = -0.5f;
    b[3072] = 0.5f;
    cases.push_back({"crossing exactly at the newest window", b, 3072});
  }
  cases.push_back({"buffer no longer than the window", std::vector<float>(1024, -1.0f), 0});
  cases.push_back({"short buffer", std::vector<float>(10, 1.0f), 0});

  for (const Case& c : cases) EXPECT_EQ(trigger(c.buffer, 1024, 0.01f), c.start) << c.name;
}

TEST(Trigger, PeriodicSignalStartsOnTheSamePhase) {
  // Two of the periods are not whole numbers of samples, so the crossing falls at varying places
  // between samples.
  for (double period : {100.0, 441.0 / 4.0, 37.5}) {
    std::vector<float> b(4096);
    for (std::size_t i = 0; i < b.size(); ++i) {
      b[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * (i + 0.3) / period));
    }
    const std::size_t start = trigger(b, 1024, 0.01f);
    EXPECT_LE(start, 3072u);
    // Crossings come once per period, so the last that fits lies less than a period before 3072;
    // the extra 1 allows for starting on a whole sample.
    EXPECT_GT(static_cast<double>(start), 3072.0 - period - 1.0) << "the last crossing that fits";
    EXPECT_LT(b[start - 1], 0.0f);
    EXPECT_GE(b[start], 0.0f);
  }
}

TEST(ZoneColour, BlendsBetweenThresholds) {
  const MeterStyle style;
  EXPECT_EQ(zone_colour(style, -47.0f), style.zones[0].colour);
  EXPECT_EQ(zone_colour(style, -18.0f), style.zones[0].colour);
  EXPECT_EQ(zone_colour(style, -6.0f), style.zones[1].colour);
  EXPECT_EQ(zone_colour(style, 5.0f), style.zones[2].colour);
  // -12 is halfway between the thresholds -18 and -6, so a linear blend gives the mean of the two
  // colours.
  const Colour mid = zone_colour(style, -12.0f);
  EXPECT_FLOAT_EQ(mid.g, (style.zones[0].colour.g + style.zones[1].colour.g) / 2.0f);
  const Colour red_side = zone_colour(style, -3.0f);
  EXPECT_FLOAT_EQ(red_side.r, (style.zones[1].colour.r + style.zones[2].colour.r) / 2.0f);
}

}  // namespace
}  // namespace weftline_core
