// Tests of the effects chain: mono rule, trim ramp, depth glide, tempo sync, rows, meters and
// robustness against hostile values and sample rates.
#include "zorbel_engine/fx_chain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "alloc_counter.hpp"

namespace zorbel_engine {
namespace {

// Sends short blocks of a stereo mix and a separate mono mix through an FxChain and compares the
// output, trim ramp, delay time and meters with values worked out in the tests. Rows written with
// set_param come into force at the next update, or at a reset, which also jumps past ramps and
// glides. Only then does process render a block, while advance_trim steps the trim ramp on its
// own. The last test repeats this with extreme settings and input at seven sample rates and counts
// allocations.
constexpr double RATE = 48000.0;
constexpr std::size_t CHUNK = FxChain::MAX_CHUNK;

// One chunk of engine mix: left, right and a mono mix that is deliberately not (L + R) / 2.
struct Mix {
  double left[CHUNK];
  double right[CHUNK];
  double mono[CHUNK];
};

struct Out {
  float left[CHUNK];
  float right[CHUNK];
  float mono[CHUNK];
};

Mix test_mix(std::size_t offset = 0) {
  Mix m;
  for (std::size_t i = 0; i < CHUNK; ++i) {
    // The offset continues the time axis from block to block, so consecutive blocks join without a
    // phase jump that the effects would hear as a click.
    const double t = static_cast<double>(offset + i) / RATE;
    m.left[i] = 0.4 * std::sin(2.0 * M_PI * 440.0 * t);
    m.right[i] = 0.3 * std::sin(2.0 * M_PI * 660.0 * t + 1.0);
    // Neither side carries 330 Hz, so a mono output built from the wrong source cannot match by
    // accident.
    m.mono[i] = 0.2 * std::sin(2.0 * M_PI * 330.0 * t);
  }
  return m;
}

// With n below CHUNK the rest of the returned arrays stays uninitialised, so callers may look at
// the first n frames only.
Out run(FxChain& chain, const Mix& m, double gain, std::size_t n = CHUNK) {
  Out o;
  chain.process(m.left, m.right, m.mono, gain, o.left, o.right, o.mono, n);
  return o;
}

// Built and reset as the engine does at activation.
FxChain fresh_chain(double rate = RATE) {
  FxChain chain(rate);
  chain.reset();
  return chain;
}

struct MonoCase {
  const char* what;
  uint32_t row;  // switched on; 0 = nothing
};

TEST(FxChain, MonoIsTheEngineMixUntilSomethingIsActive) {
  const MonoCase cases[] = {{"all off", 0},
                            {"chorus", fx_row::CHORUS_ON},
                            {"delay", fx_row::DELAY_ON},
                            {"reverb", fx_row::REVERB_ON},
                            {"limiter", fx_row::LIMIT}};
  const double gain = 0.7;
  for (const MonoCase& c : cases) {
    FxChain chain = fresh_chain();
    if (c.row != 0) {
      ASSERT_TRUE(chain.set_param(c.row, 1.0f));
    }
    chain.update();
    for (std::size_t block = 0; block < 8; ++block) {
      const Mix m = test_mix(block * CHUNK);
      const Out o = run(chain, m, gain);
      for (std::size_t i = 0; i < CHUNK; ++i) {
        if (c.row == 0) {
          // With everything off the chain must be bit exact: the product is formed in double and
          // rounded to float once, which is why plain equality works here.
          ASSERT_EQ(o.left[i], static_cast<float>(m.left[i] * gain)) << i;
          ASSERT_EQ(o.right[i], static_cast<float>(m.right[i] * gain)) << i;
          ASSERT_EQ(o.mono[i], static_cast<float>(m.mono[i] * gain)) << i;
        } else {
          // As soon as one effect is on, mono is the average of the finished left and right
          // outputs and the engine's own mono mix is dropped. This holds from the very first
          // frame, so a crossfade between the two rules would fail.
          ASSERT_EQ(o.mono[i], (o.left[i] + o.right[i]) * 0.5f) << c.what << " " << i;
        }
      }
    }
  }
}

TEST(FxChain, TrimRampsLinearlyOver20MsAndJumpsAfterReset) {
  for (double rate : {44100.0, 48000.0}) {
    FxChain chain = fresh_chain(rate);
    EXPECT_EQ(chain.advance_trim(), 1.0);
    chain.set_param(fx_row::TRIM, -6.0f);
    chain.update();
    const std::size_t length = static_cast<std::size_t>(0.02 * rate);
    const double target = std::pow(10.0, -6.0 / 20.0);
    for (std::size_t k = 1; k < length; ++k) {
      const double g = chain.advance_trim();
      // The ramp is linear in gain, not in dB, and moves one step per call. At 48 kHz it has 960
      // steps, so call 480 on the way from 1 to 0.501187 returns about 0.7506.
      ASSERT_NEAR(g, 1.0 + (target - 1.0) * k / length, 1e-12) << rate << " " << k;
    }
    // The final step must give the target itself; a sum of 960 small increments would miss it by
    // rounding, and the equality would fail.
    EXPECT_EQ(chain.advance_trim(), target);
    EXPECT_NEAR(target, 0.501187, 1e-6);
    EXPECT_EQ(chain.advance_trim(), target);

    chain.set_param(fx_row::TRIM, -12.0f);
    // No update is called: reset alone takes over the pending row and skips the ramp.
    chain.reset();
    EXPECT_EQ(chain.advance_trim(), std::pow(10.0, -12.0 / 20.0));
  }
}

TEST(FxChain, TrimIsLimitedToItsRange) {
  FxChain chain = fresh_chain();
  chain.set_param(fx_row::TRIM, 40.0f);
  chain.reset();
  EXPECT_NEAR(chain.trim_gain(), std::pow(10.0, 12.0 / 20.0), 1e-12);
  chain.set_param(fx_row::TRIM, std::numeric_limits<float>::quiet_NaN());
  chain.reset();
  // NaN ends at the lower limit, -24 dB or a gain of about 0.063, so a broken value makes the
  // output quiet and not loud.
  EXPECT_NEAR(chain.trim_gain(), std::pow(10.0, -24.0 / 20.0), 1e-12);
}

TEST(FxChain, ChorusDepthJumpsWhileIdleAndGlidesWhileRunning) {
  FxChain chain = fresh_chain();
  chain.set_param(fx_row::CHORUS_DEPTH, 0.3f);
  chain.update();
  // The chorus is still off, so nobody can hear a jump and update sets the depth at once.
  EXPECT_EQ(chain.chorus_depth(), 0.3f);

  chain.set_param(fx_row::CHORUS_ON, 1.0f);
  chain.update();
  const Mix m = test_mix();
  run(chain, m, 1.0);
  chain.set_param(fx_row::CHORUS_DEPTH, 1.0f);
  chain.update();
  // update only stores the new target; the depth itself moves inside process, once per call.
  EXPECT_EQ(chain.chorus_depth(), 0.3f);
  // A 50 ms time constant counted in calls of 64 frames: 37.5 calls at 48 kHz.
  for (int call = 1; call <= 38; ++call) run(chain, m, 1.0);
  // Dividing by 0.7, the distance from 0.3 to 1, turns the depth into the covered share of the
  // glide: about 0.637 after 38 calls.
  EXPECT_NEAR((chain.chorus_depth() - 0.3f) / 0.7f, 1.0 - std::exp(-38.0 / 37.5), 1e-3);
  // ... and lands on the target exactly rather than creeping forever.
  for (int call = 0; call < 2000 && chain.chorus_depth() != 1.0f; ++call) run(chain, m, 1.0);
  EXPECT_EQ(chain.chorus_depth(), 1.0f);
}

TEST(FxChain, DelayFollowsTheTempoOnlyWithSyncOn) {
  FxChain chain = fresh_chain();
  chain.set_param(fx_row::DELAY_ON, 1.0f);
  chain.set_param(fx_row::DELAY_DIVISION, 6.0f);  // 1/4
  chain.update();
  EXPECT_EQ(chain.delay().time_target_samples(), static_cast<float>(0.375 * RATE));

  chain.set_tempo(90.0f);
  // Without sync the tempo is remembered but changes nothing audible, so no update is requested.
  EXPECT_FALSE(chain.dirty());
  chain.update();
  EXPECT_EQ(chain.delay().time_target_samples(), static_cast<float>(0.375 * RATE));

  chain.set_param(fx_row::DELAY_SYNC, 1.0f);
  chain.update();
  // The 90 BPM set earlier now counts: a quarter note lasts 60 / 90 s, which is 32000 samples at
  // 48 kHz.
  EXPECT_NEAR(chain.delay().time_target_samples(), 60.0 / 90.0 * RATE, 0.05);

  chain.set_tempo(150.0f);
  EXPECT_TRUE(chain.dirty());
  chain.update();
  EXPECT_NEAR(chain.delay().time_target_samples(), 0.4 * RATE, 0.05);
  chain.set_tempo(150.0f);
  // Sending the same tempo again must not request another update, so a caller may pass it on
  // repeatedly at no cost.
  EXPECT_FALSE(chain.dirty());
}

TEST(FxChain, TakesOnlyTheEffectRows) {
  FxChain chain = fresh_chain();
  for (uint32_t index : {0u, 28u, 91u, 116u, 117u, 1000u, 0xffffffffu}) {
    EXPECT_FALSE(chain.set_param(index, 1.0f)) << index;
    EXPECT_FALSE(chain.dirty()) << index;
  }
  for (uint32_t index = fx_row::FIRST; index <= fx_row::LAST; ++index) {
    EXPECT_TRUE(chain.set_param(index, 0.0f)) << index;
  }
}

TEST(FxChain, PeakPairAndDecayingLevel) {
  FxChain chain = fresh_chain();
  Mix m{};
  m.left[10] = -0.6;
  m.left[20] = std::numeric_limits<double>::quiet_NaN();
  m.right[30] = 0.25;
  run(chain, m, 0.5);
  const auto peak = chain.take_peak();
  // The peak is the absolute value before the output gain: -0.6 reads as 0.6, not 0.3, and the NaN
  // ten frames later is skipped.
  EXPECT_EQ(peak.first, 0.6f);
  EXPECT_EQ(peak.second, 0.25f);
  // Reading the pair clears it, so each read covers only the audio since the one before.
  EXPECT_EQ(chain.take_peak(), std::make_pair(0.0f, 0.0f));

  // The level is taken before the output gain and falls by 1/e in 3 s.
  const double decay = std::exp(-1.0 / (3.0 * RATE));
  // The peak sits at frame 10 of 64, which leaves 53 frames of decay before the block ends.
  EXPECT_NEAR(chain.level(), 0.6 * std::pow(decay, CHUNK - 1 - 10), 1e-9);
  const Mix silence{};
  // 2250 calls of 64 frames are 144000 frames, exactly 3 s at 48 kHz.
  for (int call = 0; call < static_cast<int>(3.0 * RATE / CHUNK); ++call) run(chain, silence, 0.5);
  EXPECT_NEAR(chain.level() / (0.6 * std::pow(decay, CHUNK - 1 - 10)), std::exp(-1.0), 1e-6);
  chain.reset();
  EXPECT_EQ(chain.level(), 0.0);
}

// Row ranges of the effect parameters, in row order from Trim to Delay Colour.
struct Range {
  float min;
  float max;
};
constexpr Range RANGES[] = {{-24, 12}, {0, 1}, {0, 1}, {0.5f, 1.5f}, {0, 1}, {0, 1},  {0, 1}, {0, 1},
                            {0, 1},    {0, 1}, {0.01f, 2}, {0, 1},  {0, 17}, {0, 0.95f}, {0, 1}, {0, 1},
                            {0, 1},    {0, 1}, {0, 1}, {0, 1},      {0, 1}, {0, 1},  {0, 1}, {-1, 1}};
// Catches a row added or removed without its range, but not two ranges in the wrong order.
static_assert(std::size(RANGES) == fx_row::LAST - fx_row::FIRST + 1);

bool bounded(const Out& o, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // Written as a negated in-range test because comparisons with NaN are false; testing for v <
    // -1 or v > 1 would let NaN through.
    for (float v : {o.left[i], o.right[i], o.mono[i]})
      if (!(v >= -1.0f && v <= 1.0f)) return false;
  }
  return true;
}

bool finite(const Out& o, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(o.left[i]) || !std::isfinite(o.right[i]) || !std::isfinite(o.mono[i]))
      return false;
  }
  return true;
}

TEST(FxChain, SurvivesHostileValuesAtAnyRateWithoutAllocating) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  enum Setting { MIN, MAX, MID, NOT_A_NUMBER, PLUS_INF, MINUS_INF };
  for (double rate : {8000.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
    FxChain chain(rate);
    // Starts after the constructor, so the chain may allocate while it is built but not in any
    // later call.
    const alloc_counter::Watch watch;
    for (Setting setting : {MIN, MAX, MID, NOT_A_NUMBER, PLUS_INF, MINUS_INF}) {
      chain.reset();  // memories poisoned by the previous round's NaN input start over
      for (uint32_t row = fx_row::FIRST; row <= fx_row::LAST; ++row) {
        const Range r = RANGES[row - fx_row::FIRST];
        const float values[] = {r.min, r.max, 0.5f * (r.min + r.max), nan, inf, -inf};
        chain.set_param(row, values[setting]);
      }
      // Every effect on at once, tempo odd.
      for (uint32_t row : {fx_row::CHORUS_ON, fx_row::DELAY_ON, fx_row::REVERB_ON,
                           fx_row::DELAY_SYNC}) {
        // Overrides the loop above, which in some rounds has just switched these rows off and
        // would leave nothing to test.
        chain.set_param(row, 1.0f);
      }
      // A tempo of 0 is included because the beat length divides by it.
      chain.set_tempo(setting == NOT_A_NUMBER ? nan : (setting == PLUS_INF ? inf : 0.0f));
      chain.update();

      // Finite input through the effects at their extremes: stays finite.
      chain.set_param(fx_row::LIMIT, 0.0f);
      // The limiter stays off here, since it would hide a feedback path that grows without bound.
      chain.update();
      for (std::size_t block = 0; block < 64; ++block) {
        // Alternates blocks of 17 and 64 frames, so the effects also meet lengths that are not a
        // full chunk.
        const Out o = run(chain, test_mix(block * CHUNK), 4.0, block % 2 ? CHUNK : 17);
        ASSERT_TRUE(finite(o, block % 2 ? CHUNK : 17)) << rate << " " << setting;
      }

      // With the limiter fully on, anything at all comes out within [-1, 1].
      chain.set_param(fx_row::LIMIT, 1.0f);
      chain.reset();
      for (std::size_t block = 0; block < 32; ++block) {
        Mix m = test_mix(block * CHUNK);
        // 1e300 times the gain of 1e3 is still finite as a double but far beyond the range of
        // float, so it has to be limited before the conversion.
        m.left[block % CHUNK] = block % 3 ? std::numeric_limits<double>::quiet_NaN() : 1e300;
        m.right[(block * 7) % CHUNK] = -std::numeric_limits<double>::infinity();
        const Out o = run(chain, m, 1e3);
        ASSERT_TRUE(bounded(o, CHUNK)) << rate << " " << setting << " " << block;
        // The results do not matter; the calls are here so that the allocation count covers them
        // too.
        chain.advance_trim();
        chain.take_peak();
      }
    }
    EXPECT_EQ(watch.allocations(), 0u) << rate;
  }
}

}  // namespace
}  // namespace zorbel_engine
