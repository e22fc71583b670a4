// Tests of the stereo feedback echo: timing, sync, ping-pong, feedback, colour, restart.
#include "ostrel_dsp/fx/delay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx_checks.hpp"

namespace ostrel_dsp {
namespace {

using testing::rms;

// Checks the echo by feeding it impulses or short sine bursts and measuring what comes back. Most
// tests take a freshly reset delay, read its target time to learn where the echoes must fall, and
// compare levels there. Others switch the effect off and on, or change the time midway, to check
// which state survives.
constexpr float RATE = 48000.0f;

// Built and reset, as the chain does: the first setting then takes effect without gliding.
StereoDelay fresh_delay(const DelayParams& params) {
  StereoDelay delay(RATE);
  delay.reset();
  delay.set_params(params);
  return delay;
}

// Full mix removes the dry signal and zero feedback leaves a single repeat, so tests add only the
// setting they study.
DelayParams echo_only(float time_s) {
  return {.time_s = time_s, .feedback = 0.0f, .mix = 1.0f, .on = true, .ping_pong = false};
}

struct TimeCase {
  const char* what;
  DelayParams params;
  double seconds;
};

TEST(StereoDelay, TimeFollowsFreeSettingOrTempoDivisionWithinLimits) {
  auto synced = [](uint32_t division, float bpm) {
    DelayParams p = echo_only(0.3f);
    p.sync = true;
    p.division = division;
    p.tempo_bpm = bpm;
    return p;
  };
  // Synced times follow from the beat: at 120 bpm it lasts 0.5 s, so a dotted eighth is 0.75 x 0.5
  // = 0.375 s. At 60 bpm a dotted whole note would be 6 s and is held to 4 s, whereas free times
  // stop at 2 s.
  const TimeCase cases[] = {
      {"free", echo_only(0.3f), 0.3},
      {"free below range", echo_only(0.005f), 0.01},
      {"free above range", echo_only(3.0f), 2.0},
      {"1/8. at 120", synced(10, 120.0f), 0.375},
      {"1/4T at 100", synced(8, 100.0f), 0.4},
      {"1/1. at 60 is capped", synced(1, 60.0f), 4.0},
      {"division past the table", synced(40, 120.0f), 1.0 / 24.0},
      {"bad tempo means 120", synced(6, NAN), 0.5},
      {"negative tempo means 120", synced(6, -10.0f), 0.5},
  };
  for (const TimeCase& c : cases) {
    const StereoDelay delay = fresh_delay(c.params);
    EXPECT_NEAR(delay.time_target_samples(), c.seconds * RATE, 0.05) << c.what;
    // Exact equality shows that the first setting after a reset jumps to its target rather than
    // gliding.
    EXPECT_EQ(delay.time_samples(), delay.time_target_samples()) << c.what;
  }
}

TEST(StereoDelay, ImpulseEchoesAtTheSetTimeWithNoDryAtFullMix) {
  for (const DelayParams& params : {echo_only(0.1f), [] {
         DelayParams p = echo_only(1.0f);
         // With sync on, the division and tempo decide the time and the 1 s free setting has no
         // effect.
         p.sync = true;
         p.division = 10;  // 1/8. at 120 bpm
         return p;
       }()}) {
    StereoDelay delay = fresh_delay(params);
    const std::size_t d = static_cast<std::size_t>(delay.time_target_samples());
    std::vector<float> left(d + 64, 0.0f);
    std::vector<float> right(d + 64, 0.0f);
    left[0] = 1.0f;
    testing::run(delay, left, right);
    // The tap is read before the frame is written: d samples of delay sound d + 1 frames later.
    EXPECT_EQ(left[d + 1], 1.0f) << d;
    // Blanking the one expected echo lets the peak check cover all other frames, including frame
    // 0, where dry signal would show.
    left[d + 1] = 0.0f;
    EXPECT_EQ(testing::peak(left), 0.0f) << d;
    EXPECT_EQ(testing::peak(right), 0.0f) << d;
  }
}

// Energy of each channel around the k-th echo of an impulse sent in on the left.
struct Echoes {
  std::vector<double> left;
  std::vector<double> right;
};

Echoes echoes(const DelayParams& params, const std::vector<float>& burst, int count) {
  StereoDelay delay = fresh_delay(params);
  // The extra frame matches the loop's real period, since the tap is read before the write. At
  // 0.05 s that is 2401 frames, so echo k starts exactly at k * d and the windows do not drift
  // over later repeats.
  const std::size_t d = static_cast<std::size_t>(delay.time_target_samples()) + 1;
  // Slot 0 holds the burst itself, hence one slot more than the echoes counted.
  std::vector<float> left((count + 1) * d, 0.0f);
  std::vector<float> right(left.size(), 0.0f);
  std::copy(burst.begin(), burst.end(), left.begin());
  testing::run(delay, left, right);
  Echoes e;
  for (int k = 1; k <= count; ++k) {
    e.left.push_back(rms(std::span<const float>(left).subspan(k * d, d)));
    e.right.push_back(rms(std::span<const float>(right).subspan(k * d, d)));
  }
  return e;
}

TEST(StereoDelay, PingPongAlternatesSidesOtherwiseEchoesStayPut) {
  DelayParams params = echo_only(0.05f);
  params.feedback = 0.5f;
  const std::vector<float> impulse = {1.0f};
  params.ping_pong = true;
  const Echoes crossed = echoes(params, impulse, 4);
  for (int k = 0; k < 4; ++k) {
    const bool on_right = k % 2 == 0;  // first echo on the far side
    const double near = on_right ? crossed.right[k] : crossed.left[k];
    const double far = on_right ? crossed.left[k] : crossed.right[k];
    EXPECT_GT(near, 1e-3) << k;
    // Only the far-off tail of the loop's 10 Hz high-pass from the echo before.
    EXPECT_LT(far, 0.02 * near) << k;
  }
  params.ping_pong = false;
  const Echoes straight = echoes(params, impulse, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(straight.left[k], 1e-3) << k;
    // Exact zero, unlike the crossed case: without ping-pong nothing from the left may reach the
    // right.
    EXPECT_EQ(straight.right[k], 0.0) << k;
  }
}

TEST(StereoDelay, EachRepeatFallsByTheFeedback) {
  // A low tone passes the loop's DC blocker and darkening filter almost unchanged.
  std::vector<float> burst = testing::sine(200.0, RATE, 960, 0.5);
  // The last value lies above the allowed range and must behave like 0.95, or the repeats would
  // grow.
  for (float feedback : {0.3f, 0.6f, 0.95f, 2.0f}) {
    DelayParams params = echo_only(0.1f);
    params.feedback = feedback;
    const Echoes e = echoes(params, burst, 3);
    const double expected = std::fmin(feedback, 0.95f);
    // Dividing neighbouring echoes cancels the burst's own level and leaves the gain of one trip
    // round the loop.
    EXPECT_NEAR(e.left[1] / e.left[0], expected, 0.03 * expected) << feedback;
    EXPECT_NEAR(e.left[2] / e.left[1], expected, 0.03 * expected) << feedback;
  }
}

struct ColourCase {
  float colour;
  double hz;
  double min_ratio;  // second echo over first, relative to colour 0
  double max_ratio;
};

TEST(StereoDelay, ColourTiltsTheRepeats) {
  // Up to 12 dB (x 0.251) off the low band for positive colour, off the high band for negative.
  const ColourCase cases[] = {{1.0f, 100.0, 0.2, 0.3},   {-1.0f, 100.0, 0.95, 1.05},
                              {1.0f, 5000.0, 0.9, 1.05}, {-1.0f, 5000.0, 0.2, 0.4},
                              {0.5f, 100.0, 0.45, 0.56}};
  for (const ColourCase& c : cases) {
    auto ratio = [&](float colour) {
      DelayParams params = echo_only(0.2f);
      params.feedback = 0.5f;
      params.colour = colour;
      const Echoes e = echoes(params, testing::sine(c.hz, RATE, 960, 0.5), 2);
      return e.left[1] / e.left[0];
    };
    // Dividing by the neutral ratio cancels the feedback and the loop's fixed filtering, leaving
    // the effect of colour alone.
    const double tilt = ratio(c.colour) / ratio(0.0f);
    EXPECT_GE(tilt, c.min_ratio) << c.colour << " at " << c.hz;
    EXPECT_LE(tilt, c.max_ratio) << c.colour << " at " << c.hz;
  }
}

TEST(StereoDelay, StartsWithEmptyRingsAfterFadingOut) {
  DelayParams params = echo_only(0.05f);
  params.feedback = 0.9f;
  StereoDelay delay = fresh_delay(params);
  std::vector<float> left = testing::sine(300.0, RATE, 4800, 0.5);
  std::vector<float> right = left;
  testing::run(delay, left, right);

  params.on = false;
  delay.set_params(params);
  // One second is only about 20 repeats at 0.9 feedback, which leaves roughly 0.12 of the level.
  // Silence after the restart therefore cannot come from natural decay.
  std::vector<float> fade_l(48000, 0.0f);
  std::vector<float> fade_r(48000, 0.0f);
  testing::run(delay, fade_l, fade_r);
  // The restart only counts once the fade has finished, so the test stops here if the delay is
  // still active.
  ASSERT_FALSE(delay.active());

  params.on = true;
  delay.set_params(params);
  std::vector<float> again_l(9600, 0.0f);
  std::vector<float> again_r(9600, 0.0f);
  testing::run(delay, again_l, again_r);
  EXPECT_EQ(testing::peak(again_l), 0.0f);
  EXPECT_EQ(testing::peak(again_r), 0.0f);
}

TEST(StereoDelay, TimeChangesGlideAndResetMakesThemImmediate) {
  StereoDelay delay = fresh_delay(echo_only(0.1f));
  delay.set_params(echo_only(0.2f));
  // A new setting moves only the target; the current time changes as frames are processed.
  EXPECT_EQ(delay.time_samples(), 0.1f * RATE);
  std::vector<float> left(4800, 0.0f);
  std::vector<float> right(4800, 0.0f);
  testing::run(delay, left, right);  // one 100 ms time constant
  // Fraction of the way from 4800 to 9600 samples. One time constant covers 1 - 1/e = 0.632 of it,
  // so the time should be near 7834.
  const double moved = (delay.time_samples() - 4800.0) / 4800.0;
  EXPECT_NEAR(moved, 1.0 - std::exp(-1.0), 0.01);
  delay.reset();
  delay.set_params(echo_only(0.3f));
  // Without the reset, this step to 0.3 s would glide like the one above.
  EXPECT_EQ(delay.time_samples(), delay.time_target_samples());
}

}  // namespace
}  // namespace ostrel_dsp
