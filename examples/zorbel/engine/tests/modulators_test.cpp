// Envelope times, repeat clock, synced rates, glide and the vibrato LFO, measured in control ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "zorbel_engine/portamento_glide.hpp"
#include "zorbel_engine/rc_envelope.hpp"
#include "zorbel_engine/repeat_clock.hpp"
#include "zorbel_engine/shared_repeat.hpp"
#include "zorbel_engine/vibrato_lfo.hpp"

namespace zorbel_engine {
namespace {

// This gives 1500 ticks per second, one for every 32 frames at 48 kHz. One tick lasts two thirds
// of a millisecond, and that is the finest step by which the times below can be told apart.
constexpr double CONTROL_RATE = 48000.0 / 32.0;

RcEnvelope envelope() {
  RcEnvelope e;
  e.dt = 1.0 / CONTROL_RATE;
  return e;
}

// Seconds for the level to fall from its start to 1/e of it.
double time_constant(RcEnvelope& e, bool gate, const EnvelopeParams& p) {
  // The start is whatever level the caller left in the envelope, so the level has to be set before
  // each measurement. The tick cap turns a level that never falls far enough into a failed
  // expectation instead of an endless loop.
  const double start = e.level;
  int ticks = 0;
  while (e.level > start / M_E && ticks < 10'000'000) {
    e.tick(gate, false, p);
    ++ticks;
  }
  return ticks / CONTROL_RATE;
}

TEST(RcEnvelope, AttackReachesOneInItsTime) {
  struct Case {
    double attack;
    bool long_times;
    double seconds;
  };
  // The long switch stretches both ends elevenfold, 0.002 s to 0.022 s and 1 s to 11 s. The middle
  // position gives the geometric mean of the ends, about 0.045 s or 67 ticks, so the knob is
  // exponential rather than linear.
  for (const Case c : {Case{0.0, false, 0.002}, Case{1.0, false, 1.0}, Case{0.0, true, 0.022},
                       Case{1.0, true, 11.0}, Case{0.5, false, 0.002 * std::sqrt(500.0)}}) {
    RcEnvelope e = envelope();
    const EnvelopeParams p{c.attack, 1.0, false, c.long_times};
    // The triggering tick already moves the level, so the count starts at one.
    e.tick(true, true, p);
    int ticks = 1;
    while (e.stage == EnvStage::Attack) {
      e.tick(true, false, p);
      ++ticks;
    }
    EXPECT_EQ(e.level, 1.0);
    EXPECT_NEAR(ticks, c.seconds * CONTROL_RATE, 1.0) << c.attack << " long " << c.long_times;
  }
}

TEST(RcEnvelope, RetriggerStartsFromTheCurrentLevel) {
  RcEnvelope e = envelope();
  e.level = 0.5;
  // An attack of 1.0 takes a second, or 1500 ticks, so one tick may add only a little to 0.5. A
  // restart from zero would fail the lower bound and a jump the upper one.
  e.tick(true, true, {1.0, 1.0, false, false});
  EXPECT_GT(e.level, 0.5);
  EXPECT_LT(e.level, 0.51);
}

TEST(RcEnvelope, DecayAndReleaseTimeConstants) {
  RcEnvelope e = envelope();
  e.level = 1.0;
  e.stage = EnvStage::Decay;
  for (int i = 0; i < 1000; ++i) e.tick(true, false, {0.0, 1.0, false, false});
  EXPECT_EQ(e.level, 1.0) << "decay 1 holds";

  EXPECT_NEAR(time_constant(e, true, {0.0, 0.0, false, false}), 0.15, 1.0 / CONTROL_RATE);
  // Only the level is put back, as the gate stayed on and the envelope is still decaying.
  e.level = 1.0;
  EXPECT_NEAR(time_constant(e, true, {0.0, 0.5, false, false}), 1.2, 1.0 / CONTROL_RATE);

  struct Case {
    bool sustain;
    bool long_times;
    double tau;
  };
  for (const Case c : {Case{false, false, 0.01}, Case{false, true, 0.01}, Case{true, false, 0.3},
                       Case{true, true, 3.3}}) {
    e.level = 1.0;
    // The previous case ended in Release, so the stage is put back to Decay. The closed gate
    // passed to time_constant must then cause the release by itself. Long times stretch the
    // release only with sustain on, from 0.3 s to 3.3 s.
    e.stage = EnvStage::Decay;
    EXPECT_NEAR(time_constant(e, false, {0.0, 1.0, c.sustain, c.long_times}), c.tau,
                1.0 / CONTROL_RATE);
    EXPECT_EQ(e.stage, EnvStage::Release);
  }
}

TEST(RepeatClock, FreeAndSyncedRates) {
  EXPECT_DOUBLE_EQ(free_rate_hz(0.0), 2.0);
  EXPECT_NEAR(free_rate_hz(1.0), 25.0, 1e-12);
  // The second argument shifts the knob position, so 0.25 + 0.25 has to match 0.5. NaN falls back
  // to the slow end.
  EXPECT_NEAR(free_rate_hz(0.25, 0.25), free_rate_hz(0.5), 1e-12);
  EXPECT_DOUBLE_EQ(free_rate_hz(std::nan("")), 2.0);

  EXPECT_STREQ(RateDivision::for_position(0.0).label, "4/1");
  EXPECT_STREQ(RateDivision::for_position(0.45).label, "1/4");
  EXPECT_STREQ(RateDivision::for_position(1.0).label, "1/32T");
  EXPECT_STREQ(RateDivision::for_position(std::nan("")).label, "4/1");
  EXPECT_DOUBLE_EQ(synced_hz(0.45, 120.0), 2.0);      // quarter notes at 120 bpm
  EXPECT_DOUBLE_EQ(synced_hz(1.0, 300.0), 60.0);      // limited
  // A 4/1 note lasts 16 beats, which is 48 s at 20 bpm or about 0.021 Hz, so the result is raised
  // to the lower limit.
  EXPECT_DOUBLE_EQ(synced_hz(0.0, 20.0), 0.05);       // 4/1 at 20 bpm would be slower
}

TEST(SharedRepeat, FiresOnTheFirstKeyThenGatesHalfOfEachPeriod) {
  SharedRepeat r;
  r.rate = 1000.0;
  const RepeatSettings s{0.0, 10.0};  // 10 Hz: 100 ticks per period
  r.tick(true, true, s);
  EXPECT_TRUE(r.repeat_fired);
  EXPECT_TRUE(r.repeat_gate);
  int fired = 0;
  int open = 0;
  for (int t = 0; t < 1000; ++t) {
    r.tick(false, true, s);
    fired += r.repeat_fired;
    open += r.repeat_gate;
  }
  // A thousand steps of 0.01 make ten whole periods. The firings must match exactly, while the
  // open count may be off by one tick per period because 0.01 has no exact binary form.
  EXPECT_EQ(fired, 10);
  EXPECT_NEAR(open, 500, 10);

  // A second key while one is held does not restart the clock.
  const double phase = r.phase;
  r.tick(true, true, s);
  EXPECT_FALSE(r.repeat_fired);
  EXPECT_NEAR(r.phase, phase + 0.01, 1e-12);
}

TEST(SharedRepeat, StepIsAtMostAQuarterPeriod) {
  SharedRepeat r;
  r.rate = 100.0;
  // Unlimited, 60 Hz at 100 ticks per second would step by 0.6 of a period. The clock also moves
  // here with no key held.
  r.tick(false, false, {0.0, 60.0});
  EXPECT_DOUBLE_EQ(r.phase, 0.25);
}

TEST(PortamentoGlide, TimeConstantTwoSecondsAloneAndPointThreeForStacks) {
  for (const double scale : {1.0, 0.15}) {
    PortamentoGlide g;
    g.rate = CONTROL_RATE;
    g.set_scale(scale);
    g.tick(1.0, true, 100.0);
    EXPECT_EQ(g.value, 100.0) << "the first tick jumps";
    int ticks = 0;
    // One time constant covers 1 - 1/e of the way, so the glide from 100 to 200 is timed until it
    // passes about 163.2.
    while (g.value < 200.0 - 100.0 / M_E) {
      g.tick(1.0, true, 200.0);
      ++ticks;
    }
    EXPECT_NEAR(ticks / CONTROL_RATE, 2.0 * scale, 2.0 / CONTROL_RATE);
  }
  PortamentoGlide off;
  off.tick(1.0, false, 100.0);
  off.tick(1.0, false, 300.0);
  EXPECT_EQ(off.value, 300.0);
}

TEST(VibratoLfo, TriangleAtTwoToFifteenHertz) {
  for (const auto& [speed, hz] : {std::pair{0.0, 2.0}, std::pair{1.0, 15.0}}) {
    VibratoLfo lfo;
    lfo.rate = CONTROL_RATE;
    double lo = 0.0;
    double hi = 0.0;
    int rises = 0;
    double prev = 0.0;
    // The loop runs for exactly one second, so the number of rises is the frequency in hertz, give
    // or take one cycle cut off at the ends.
    for (int t = 0; t < static_cast<int>(CONTROL_RATE); ++t) {
      const double y = lfo.tick(speed);
      lo = std::fmin(lo, y);
      hi = std::fmax(hi, y);
      rises += prev < 0.0 && y >= 0.0;
      prev = y;
    }
    EXPECT_NEAR(rises, hz, 1.0);
    // At 15 Hz a cycle has 100 ticks and the triangle moves 0.04 per tick, so the samples can miss
    // the true peak by about 0.02.
    EXPECT_NEAR(hi, 1.0, 0.05);
    EXPECT_NEAR(lo, -1.0, 0.05);
  }
}

}  // namespace
}  // namespace zorbel_engine
