// The scope poll and trigger of the live update, engine values and frames.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "live_fixture.hpp"
#include "weftline/editor/live.hpp"

namespace weftline {
namespace {

using weftline_bridge::SCOPE_LEN;

// One period of 64 samples, so every rising crossing starts the same 1024 values.
float periodic(uint32_t k) {
  // The half-sample offset keeps every sample off zero: k = 63 gives about -0.04 and k = 64 about
  // +0.04, so rising crossings fall exactly at multiples of 64.
  return 0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * ((k % 64) + 0.5) / 64.0));
}

class LiveScopeTest : public ::testing::Test {
 protected:
  LiveScopeTest() { live().scope_style.poll_interval_ms = 50; }

  live_fixture::Editor editor;
  Live& live() { return editor.state->live(); }
  void tick(double now_ms) { editor.state->update_live(now_ms); }
  void write_periodic(std::size_t frames) {
    editor.write(1, frames, [](std::size_t, uint32_t k) { return periodic(k); });
  }
};

TEST_F(LiveScopeTest, SilenceShowsTheNewestWindow) {
  editor.write_constant(2, 5000, 0.0f, 0.0f);
  tick(0);
  // Silence has no rising crossing, yet a full window of zeros is published; replacing the empty
  // starting snapshot counts as a change, hence generation 1.
  EXPECT_EQ(live().snapshot, std::vector<float>(SCOPE_WINDOW, 0.0f));
  EXPECT_EQ(live().scope_generation, 1u);
  EXPECT_EQ(live().last_poll_ms, 0.0);
}

TEST_F(LiveScopeTest, WindowStartsAtTheRisingCrossing) {
  // A ramp with one dip-and-rise at frame 1000 of the ring: the window starts there.
  editor.write(1, SCOPE_LEN, [](std::size_t, uint32_t k) {
    // Only frame 999 is negative, so the one rise through zero ends at frame 1000. The window runs
    // from 1000 / 10000 = 0.1 to frame 2023, 0.2023.
    return k == 999 ? -0.5f : static_cast<float>(k) / 10000.0f;
  });
  tick(0);
  ASSERT_EQ(live().snapshot.size(), SCOPE_WINDOW);
  EXPECT_FLOAT_EQ(live().snapshot[0], 0.1f);
  EXPECT_FLOAT_EQ(live().snapshot[1023], 0.2023f);
}

TEST_F(LiveScopeTest, PollsOncePerIntervalAfterTheFirstData) {
  tick(0);
  EXPECT_FALSE(live().last_poll_ms) << "nothing written yet";
  write_periodic(SCOPE_LEN);
  tick(10);  // no data so far: polls at once
  EXPECT_EQ(live().scope_generation, 1u);
  EXPECT_EQ(live().last_poll_ms, 10.0);

  editor.write_constant(1, SCOPE_LEN, 0.0f, 0.0f);
  // 30 ms after the poll at 10 ms is too soon; at 60 ms exactly 50 ms have passed, which is
  // enough.
  tick(40);
  EXPECT_EQ(live().scope_generation, 1u) << "within the poll interval";
  tick(60);
  EXPECT_EQ(live().scope_generation, 2u);
  EXPECT_EQ(live().snapshot, std::vector<float>(SCOPE_WINDOW, 0.0f));
  tick(200);
  EXPECT_EQ(live().last_poll_ms, 60.0) << "a poll without new frames is not a poll with data";
}

TEST_F(LiveScopeTest, ExactlyPeriodicSignalIsNotRepublished) {
  write_periodic(SCOPE_LEN);
  tick(0);
  ASSERT_EQ(live().scope_generation, 1u);
  const std::vector<float> first = live().snapshot;
  for (int i = 1; i <= 20; ++i) {
    write_periodic(100 + 37 * i);  // blocks of any length keep the phase of the crossings
    tick(i * 50.0);
    // The advancing poll time proves that new frames were read each round, so the generation stays
    // at 1 because the window compares equal, not because a poll was skipped.
    EXPECT_EQ(live().last_poll_ms, i * 50.0);
  }
  EXPECT_EQ(live().scope_generation, 1u);
  EXPECT_EQ(live().snapshot, first);
}

// Engine values and frames come from words this product never writes, so they are written here
// directly, as a frame writer would.
class LiveWordsTest : public ::testing::Test {
 protected:
  static constexpr uint32_t F = 8;
  // Members are built in declaration order, so words, its frame size already stored, exists before
  // reader is made from it.
  LiveWordsTest() : words(frame_words()), reader(words, 0), live(live_fixture::LAYOUT) {}

  static weftline_bridge::SharedWords frame_words() {
    weftline_bridge::SharedWords w(weftline_bridge::telemetry_word_count(F));
    w[weftline_bridge::WORD_FRAME_SIZE].store(F);
    return w;
  }

  // Sequence numbers alternate between two buffers: 1 goes to buffer 1, 2 to buffer 0. A buffer
  // holds its length in the first word and the values after it. The sequence word is stored last,
  // so that whoever sees the new number finds the data complete.
  void publish(uint32_t seq, std::vector<float> data) {
    const std::size_t buffer = weftline_bridge::frame_buffer_word(F, seq % 2);
    words[buffer].store(static_cast<uint32_t>(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) words.store_float(buffer + 1 + i, data[i]);
    words[weftline_bridge::WORD_FRAME_SEQ].store(seq);
  }

  weftline_bridge::SharedWords words;
  weftline_bridge::TelemetryReader reader;
  Live live;
};

TEST_F(LiveWordsTest, EngineValuesCountOnlyChanges) {
  live.update(reader, 0);
  EXPECT_EQ(live.engine_values.counter, 0u) << "all zero, as at the start";
  words.store_float(weftline_bridge::WORD_ENGINE_VALUES + 5, 0.25f);
  live.update(reader, 16);
  live.update(reader, 32);
  EXPECT_EQ(live.engine_values.counter, 1u);
  EXPECT_EQ(live.engine_values.values[5], 0.25f);
  // NaN is unequal even to itself, so a plain float comparison would count this one store again at
  // 64 ms.
  words.store_float(weftline_bridge::WORD_ENGINE_VALUES + 15, std::nanf(""));
  live.update(reader, 48);
  live.update(reader, 64);
  EXPECT_EQ(live.engine_values.counter, 2u) << "a NaN that stays is no change";
}

TEST_F(LiveWordsTest, NewFramesAreCopied) {
  live.update(reader, 0);
  EXPECT_EQ(live.frame.counter, 0u);
  publish(1, {1.5f, -2.0f, 3.25f});
  live.update(reader, 16);
  live.update(reader, 32);
  EXPECT_EQ(live.frame.counter, 1u);
  EXPECT_EQ(live.frame.words, (std::vector<float>{1.5f, -2.0f, 3.25f}));
  // The shorter frame replaces the longer one whole: no values of the first frame remain behind
  // it.
  publish(2, {4.0f});
  live.update(reader, 48);
  EXPECT_EQ(live.frame.counter, 2u);
  EXPECT_EQ(live.frame.words, std::vector<float>{4.0f});
}

}  // namespace
}  // namespace weftline
