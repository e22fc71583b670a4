// The live update: telemetry blocks in, meter readings and the scope snapshot out.
#include "weftline/editor/live.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "live_fixture.hpp"

namespace weftline {
namespace {

using live_fixture::db;
using live_fixture::FX_IN;
using live_fixture::LEVEL;
using weftline_core::MeterReading;

// A silent channel reads as minus infinity dB, since db(0) is 20 * log10(0).
constexpr float INF = std::numeric_limits<float>::infinity();

class LiveTest : public ::testing::Test {
 protected:
  live_fixture::Editor editor;
  Live& live() { return editor.state->live(); }
  // Only for ids of meters: meter() answers null for other controls, such as the scope.
  const MeterEntry& entry(weftline_core::ControlId id) { return *live().meter(id); }
  void tick(double now_ms) { editor.state->update_live(now_ms); }
};

TEST_F(LiveTest, StartsWithOneOutputEntryPerMeter) {
  ASSERT_EQ(live().meters.size(), 2u);
  EXPECT_EQ(live().meters[0].control, LEVEL);
  EXPECT_EQ(live().meters[1].control, FX_IN);
  for (const MeterEntry& e : live().meters) {
    EXPECT_EQ(e.source, MeterSource::output());
    EXPECT_EQ(e.reading, MeterReading{});
    EXPECT_EQ(e.generation, 0u);
  }
  EXPECT_EQ(live().meter(live_fixture::SCOPE), nullptr);
  EXPECT_EQ(live().scope_buffer, std::vector<float>(weftline_bridge::SCOPE_LEN, 0.0f));
  EXPECT_TRUE(live().snapshot.empty());
  EXPECT_EQ(live().scope_generation, 0u);
}

TEST_F(LiveTest, BlocksBecomeReadings) {
  using MeterEngine = live_fixture::MeterEngine;
  struct Case {
    const char* name;
    std::size_t channels;
    float left, right;
    std::vector<MeterEngine::Report> engine;
    MeterReading level;  // the output meter
    MeterReading fx_in;  // engine slot 0
  };
  const std::vector<Case> cases = {
      {"stereo",
       2,
       0.5f,
       -0.25f,
       {},
       {2, {db(0.5f), db(0.25f)}, {db(0.5f), db(0.25f)}},
       {2, {-INF, -INF}, {-INF, -INF}}},
      {"mono",
       1,
       0.5f,
       0.0f,
       {},
       {1, {db(0.5f), -INF}, {db(0.5f), -INF}},
       {2, {-INF, -INF}, {-INF, -INF}}},
      {"no channels, engine meters only",
       0,
       0,
       0,
       {{0, -0.5f, 0.25f}},
       MeterReading{},
       {2, {db(0.5f), db(0.25f)}, {db(0.5f), db(0.25f)}}},
      {"engine slot 1 is not slot 0",
       0,
       0,
       0,
       {{1, 1.0f, 1.0f}},
       MeterReading{},
       {2, {-INF, -INF}, {-INF, -INF}}},
  };
  for (const Case& c : cases) {
    // A new editor per case, so that no ballistics or generation carries over and the counts below
    // start at 0.
    live_fixture::Editor fresh;
    // Only FX_IN listens to the engine; LEVEL stays on the output, so one block checks both
    // sources at once.
    fresh.state->live().set_meter_source(FX_IN, MeterSource::engine(0));
    fresh.engine.reports = c.engine;
    fresh.write_constant(c.channels, 64, c.left, c.right);
    fresh.state->update_live(0.0);
    const Live& l = fresh.state->live();
    EXPECT_EQ(l.meter(LEVEL)->reading, c.level) << c.name;
    // With no output channels the reading stays at its default, so nothing is published. An engine
    // source has two channels even in silence, so for FX_IN the step from none to two counts as a
    // change.
    EXPECT_EQ(l.meter(LEVEL)->generation, c.level.channels ? 1u : 0u) << c.name;
    EXPECT_EQ(l.meter(FX_IN)->reading, c.fx_in) << c.name;
    EXPECT_EQ(l.meter(FX_IN)->generation, 1u) << c.name << ": two channels from the first tick";
  }
}

TEST_F(LiveTest, FullScaleThenSilencePublishesTheFallingMeter) {
  editor.write_constant(2, 64, 1.0f, 1.0f);
  tick(0.0);
  EXPECT_EQ(entry(LEVEL).reading, (MeterReading{2, {0, 0}, {0, 0}}));
  uint64_t generation = entry(LEVEL).generation;
  for (double t = 16; t <= 4000; t += 16) {
    editor.write_constant(2, 64, 0.0f, 0.0f);
    tick(t);
    const MeterReading& r = entry(LEVEL).reading;
    // The hold stands for 1500 ms, then falls 0.024 dB per ms: at 2512 ms it should be near -24.3
    // dB, and at 3500 ms it reaches the -48 dB floor.
    if (t <= 1500) {
      EXPECT_EQ(r.hold[0], 0.0f) << t;
    } else if (t < 3500) {
      EXPECT_NEAR(r.hold[1], -0.024 * (t - 1500), 0.01) << t;
    }
    // The level falls without waiting for the hold: it must be silent from 2112 ms on, when the
    // hold is still near -14.7 dB.
    if (t > 2100) {
      EXPECT_EQ(r.level[0], -INF) << t;
    }
    EXPECT_GE(entry(LEVEL).generation, generation);
    generation = entry(LEVEL).generation;
  }
  EXPECT_EQ(entry(LEVEL).reading, (MeterReading{2, {-INF, -INF}, {-INF, -INF}}));
  tick(4016);
  EXPECT_EQ(entry(LEVEL).generation, generation) << "silence is not republished";
}

TEST_F(LiveTest, SteadyBlocksStopRepublishing) {
  for (int i = 0; i < 100; ++i) {
    // 64 frames at 0.05 rad span 3.15 rad, just over half a period, so every block contains a
    // crest. Sampled crests lie within 0.003 dB of each other, and differences that small must not
    // publish a new reading.
    editor.write(2, 64, [](std::size_t c, uint32_t k) {
      return (c ? 0.3f : 0.6f) * static_cast<float>(std::sin(k * 0.05));
    });
    tick(i * 16.0);
  }
  EXPECT_EQ(entry(LEVEL).generation, 1u);
  EXPECT_NEAR(entry(LEVEL).reading.level[0], db(0.6f), 0.05f);
}

TEST_F(LiveTest, EngineSlotAboveThreeReadsSilenceOnTwoChannels) {
  // Slot 3 gets the same full scale as slot 7, so a source clamped or wrapped to slot 3 would read
  // 0 dB instead of silence.
  editor.engine.reports = {{3, 1.0f, 1.0f}, {7, 1.0f, 1.0f}};
  editor.state->live().set_meter_source(LEVEL, MeterSource::engine(7));
  editor.write_constant(1, 64, 1.0f, 0.0f);
  tick(0);
  EXPECT_EQ(entry(LEVEL).reading, (MeterReading{2, {-INF, -INF}, {-INF, -INF}}));
  EXPECT_EQ(live().engine_peaks[3], (std::array<float, 2>{1.0f, 1.0f}));
}

TEST_F(LiveTest, SetMeterSourceResetsTheBallistics) {
  editor.write_constant(2, 64, 1.0f, 1.0f);
  tick(0);
  ASSERT_EQ(entry(LEVEL).ballistics.channels, 2u);
  editor.state->live().set_meter_source(LEVEL, MeterSource::engine(2));
  EXPECT_EQ(entry(LEVEL).source, MeterSource::engine(2));
  const weftline_core::Ballistics& b = entry(LEVEL).ballistics;
  EXPECT_FALSE(b.last_time_ms.has_value());
  EXPECT_EQ(b.channels, 0u);
  EXPECT_EQ(b.level, (std::array<float, 2>{-INF, -INF}));
  EXPECT_EQ(b.hold, (std::array<float, 2>{-INF, -INF}));
  EXPECT_EQ(b.hold_time_ms, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(entry(FX_IN).ballistics.channels, 2u) << "other meters keep theirs";

  editor.engine.reports = {{2, 0.5f, 0.5f}};
  editor.write_constant(2, 64, 1.0f, 1.0f);
  tick(16);
  // Had the old 0 dB level survived, 16 ms of fall would bring it only to about -0.4 dB, not to
  // the -6 dB of 0.5.
  EXPECT_EQ(entry(LEVEL).reading.level[0], db(0.5f)) << "no fall carried over from the output";
}

TEST_F(LiveTest, SetMeterSourceOnAnythingButAMeterStops) {
  // The statement runs in a child process, so the stop does not end the test run. The text is a
  // regular expression, hence the escaped parentheses.
  EXPECT_DEATH(editor.state->live().set_meter_source(live_fixture::SCOPE, MeterSource::output()),
               "control ControlId\\(2\\) is not a meter");
}

}  // namespace
}  // namespace weftline
