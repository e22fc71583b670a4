// Whether the live update can be skipped: Live::at_rest must answer true only when an update would
// change nothing a display or a command reads, and must come back to true once things settle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "live_fixture.hpp"
#include "weftline/editor/live.hpp"

namespace live_rest_test {
namespace {

using weftline::Live;

constexpr double TICK_MS = 16.0;
constexpr uint32_t FRAME_WORDS = 4;

// Everything an update may change that something else reads.
struct Seen {
  std::vector<weftline_core::MeterReading> readings;
  std::vector<uint64_t> generations;
  std::array<std::array<float, 2>, weftline::ENGINE_METER_SLOTS> engine_peaks;
  uint64_t engine_counter;
  uint64_t frame_counter;
  uint64_t scope_generation;
  std::optional<double> last_poll_ms;

  explicit Seen(const Live& live)
      : engine_peaks(live.engine_peaks),
        engine_counter(live.engine_values.counter),
        frame_counter(live.frame.counter),
        scope_generation(live.scope_generation),
        last_poll_ms(live.last_poll_ms) {
    for (const weftline::MeterEntry& m : live.meters) {
      readings.push_back(m.reading);
      generations.push_back(m.generation);
    }
  }
  bool operator==(const Seen&) const = default;
};

// Real telemetry words with the audio side's tap and a frame writer, as in the plug-in.
class LiveRestTest : public ::testing::Test {
 public:  // the arrival table's steps use the fixture
  LiveRestTest()
      : words(make_words()), tap(words, 0), reader(words, 0), live(live_fixture::LAYOUT) {
    live.scope_style.poll_interval_ms = 50;
  }

  static weftline_bridge::SharedWords make_words() {
    weftline_bridge::SharedWords w(weftline_bridge::telemetry_word_count(FRAME_WORDS));
    w[weftline_bridge::WORD_FRAME_SIZE].store(FRAME_WORDS);
    return w;
  }

  void block(std::size_t channels, float value) {
    const live_fixture::Output out(channels, 256, tap.frames_written(),
                                   [&](std::size_t, uint32_t) { return value; });
    tap.write_block(engine, out.channels(), out.count());
  }

  // One tick; fails when at_rest promised an update that changed something. Answers at_rest.
  bool tick() {
    now += TICK_MS;
    const bool rest = live.at_rest(reader, now);
    const Seen before(live);
    live.update(reader, now);
    if (rest) {
      EXPECT_EQ(Seen(live), before) << "at rest, yet the update at " << now << " ms changed";
    }
    return rest;
  }
  // Runs `count` ticks; how many of them it took until the live update stayed at rest.
  int ticks_to_lasting_rest(int count) {
    int last_busy = 0;
    for (int n = 1; n <= count; ++n) {
      if (!tick()) last_busy = n;
    }
    return last_busy;
  }

  weftline_bridge::SharedWords words;
  weftline_bridge::TelemetryTap tap;
  weftline_bridge::TelemetryReader reader;
  live_fixture::MeterEngine engine;
  Live live;
  double now = 0.0;
};

TEST_F(LiveRestTest, EachArrivalWakesTheUpdateUntilItsDisplaySettles) {
  struct Arrival {
    std::string what;
    std::function<void(LiveRestTest&)> arrive;
    int min_ticks;  // busy ticks before lasting rest
    int max_ticks;
  };
  const std::vector<Arrival> arrivals = {
      {"a first silent mono block gains the meters a channel",
       [](LiveRestTest& t) { t.block(1, 0.0f); }, 1, 1},
      // Right after a scope poll, so that only the channel count tells.
      {"a silent stereo block before the next scope poll",
       [](LiveRestTest& t) {
         t.block(1, 0.0f);
         t.tick();
         t.block(2, 0.0f);
       },
       1, 4},
      // The first tick may fall before the next scope poll is due; the poll finds nothing new.
      {"silence again: only the scope poll", [](LiveRestTest& t) { t.block(2, 0.0f); }, 1, 4},
      {"an engine value",
       [](LiveRestTest& t) { t.words.store_float(weftline_bridge::WORD_ENGINE_VALUES + 3, 0.5f); },
       1, 1},
      {"a frame",
       [](LiveRestTest& t) {
         const std::size_t buffer = weftline_bridge::frame_buffer_word(FRAME_WORDS, 1);
         t.words[buffer].store(1);
         t.words.store_float(buffer + 1, 2.0f);
         t.words[weftline_bridge::WORD_FRAME_SEQ].store(1);
       },
       1, 1},
      // Taken at once, but kept for level matching until the next update replaces it with zeros.
      {"an engine meter pair",
       [](LiveRestTest& t) {
         t.engine.reports = {{1, 0.5f, 0.25f}};
         t.block(0, 0.0f);
         t.engine.reports.clear();
       },
       2, 2},
      // Holds for 1.5 s, then level and hold fall 24 dB/s from -6 dB to below the -48 dB floor.
      {"an output peak", [](LiveRestTest& t) { t.block(2, 0.5f); }, 150, 260},
  };
  ASSERT_EQ(ticks_to_lasting_rest(10), 0) << "nothing has arrived yet";
  for (const Arrival& a : arrivals) {
    a.arrive(*this);
    const int n = ticks_to_lasting_rest(400);
    EXPECT_GE(n, a.min_ticks) << a.what;
    EXPECT_LE(n, a.max_ticks) << a.what;
  }
}

TEST_F(LiveRestTest, LookingLeavesThePeaksForTheTake) {
  block(2, 0.5f);
  ASSERT_TRUE(reader.frame_or_peak_waiting());
  EXPECT_TRUE(reader.frame_or_peak_waiting()) << "looking twice";
  EXPECT_EQ(reader.take_peaks().peak[0], 0.5f);
  EXPECT_FALSE(reader.frame_or_peak_waiting());
}

}  // namespace
}  // namespace live_rest_test
