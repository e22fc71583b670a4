// Telemetry: scope ring positions, peaks by maximum, engine meters, frames, no allocation.
#include "weftline_bridge/telemetry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "alloc_counter.hpp"
#include "fake_engine.hpp"
#include "frame_writer.hpp"

namespace weftline_bridge {
namespace {

using alloc_counter::allocations_during;
using weftline_bridge_test::FrameWriter;
using weftline_bridge_test::MeterEngine;

// Stereo or mono output whose samples are set per frame; channels() hands it to the tap.
struct Output {
  // Owns the samples; spans only views them. Giving a channel another length means its span must
  // be set again, as the shortest-channel test does.
  std::vector<std::vector<float>> data;
  std::vector<std::span<float>> spans;

  // The views are taken after data has its final shape, since resizing it later would leave them
  // pointing at freed storage.
  Output(std::size_t channels, std::size_t frames) : data(channels, std::vector<float>(frames)) {
    for (auto& d : data) spans.emplace_back(d);
  }
  Channels channels() const { return spans; }
};

// Joins a tap and a reader over the same words, so a test can check both the raw layout and what
// the reader makes of it.
class TelemetryTest : public ::testing::Test {
 protected:
  static constexpr std::size_t BASE = 3;  // every index must be relative to the base

  // Passing 0 leaves no room for frame data. The extra BASE words in front shift the whole layout,
  // so an index that forgets the base hits the wrong word.
  TelemetryTest() : words(BASE + telemetry_word_count(0)), tap(words, BASE), reader(words, BASE) {}

  uint32_t word(std::size_t i) const { return words[BASE + i].load(); }
  float word_float(std::size_t i) const { return words.load_float(BASE + i); }

  // Writes `frames` frames whose left and right samples are both the running frame number.
  void write_counting(std::size_t frames) {
    Output out(2, frames);
    // Read before the write, so numbering continues over calls: after 4000 frames the next block
    // starts with the sample 4000.
    const uint32_t first = tap.frames_written();
    for (std::size_t i = 0; i < frames; ++i)
      out.data[0][i] = out.data[1][i] = static_cast<float>(first + i);
    tap.write_block(engine, out.channels(), 2);
  }

  // Declared before tap and reader because members are constructed in this order and both are
  // given words.
  SharedWords words;
  TelemetryTap tap;
  TelemetryReader reader;
  MeterEngine engine;
};

// The second block crosses the end of the ring: 96 frames fill slots 4000 to 4095 and the other
// 204 land in slots 0 to 203. Frame 4299 is therefore in slot 203, and the oldest one kept is 4300
// - 4096 = 204.
TEST_F(TelemetryTest, ScopeRingWrapsAt4096) {
  write_counting(4000);
  write_counting(300);
  EXPECT_EQ(word(WORD_FRAMES), 4300u);
  for (uint32_t k = 4000; k < 4300; ++k)
    ASSERT_EQ(word_float(WORD_SCOPE + k % SCOPE_LEN), static_cast<float>(k)) << k;
  EXPECT_EQ(word_float(WORD_SCOPE + 203), 4299.0f);
  EXPECT_EQ(word_float(WORD_SCOPE + 204), 204.0f);  // still the first pass

  std::vector<float> trace(SCOPE_LEN);
  EXPECT_TRUE(reader.scope(std::span<float, SCOPE_LEN>(trace)));
  for (std::size_t i = 0; i < SCOPE_LEN; ++i)
    ASSERT_EQ(trace[i], static_cast<float>(204 + i)) << "oldest first, newest last";
  // Filled with a value no frame has, so an unwanted copy would show.
  std::fill(trace.begin(), trace.end(), -1.0f);
  EXPECT_FALSE(reader.scope(std::span<float, SCOPE_LEN>(trace))) << "no block in between";
  EXPECT_EQ(trace[0], -1.0f) << "nothing new: nothing copied";
  write_counting(1);
  EXPECT_TRUE(reader.scope(std::span<float, SCOPE_LEN>(trace)));
}

// Each scope sample is the mean of left and right: (1.0 + 0.5) / 2 = 0.75, then 0.0, then 0.375.
// With channels of 4 and 3 samples the block is 3 frames long.
TEST_F(TelemetryTest, ScopeIsChannelAverageAndBlockLengthIsShortestChannel) {
  Output out(2, 4);
  out.data[0] = {1.0f, -1.0f, 0.5f, 9.0f};
  out.data[1] = {0.5f, 1.0f, 0.25f};  // shorter: the fourth left sample is not part of the block
  // The span still covers four samples after the shorter assignment, so it is taken again to
  // expose just three.
  out.spans[1] = out.data[1];
  tap.write_block(engine, out.channels(), 2);
  EXPECT_EQ(word(WORD_FRAMES), 3u);
  EXPECT_EQ(word_float(WORD_SCOPE + 0), 0.75f);
  EXPECT_EQ(word_float(WORD_SCOPE + 1), 0.0f);
  EXPECT_EQ(word_float(WORD_SCOPE + 2), 0.375f);
  EXPECT_EQ(word_float(WORD_SCOPE + 3), 0.0f);
  EXPECT_EQ(word_float(WORD_PEAKS), 1.0f) << "9.0 lies beyond the block";
  EXPECT_EQ(word_float(WORD_PEAKS + 1), 1.0f);
}

// With one channel the scope takes the sample as it is, sign included, while the peak is its
// magnitude: -0.7 gives 0.7. The absent right channel reads as 0.
TEST_F(TelemetryTest, MonoPassesSamplesUnchanged) {
  Output out(1, 3);
  out.data[0] = {0.1f, -0.7f, 0.3f};
  tap.write_block(engine, out.channels(), 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(word_float(WORD_SCOPE + i), out.data[0][i]);
  EXPECT_EQ(word(WORD_CHANNELS), 1u);
  const Peaks peaks = reader.take_peaks();
  EXPECT_EQ(peaks.channels, 1u);
  EXPECT_EQ(peaks.peak[0], 0.7f);
  EXPECT_EQ(peaks.peak[1], 0.0f);
}

// Two channels are claimed but one is given. The recorded count drops to 1 and the scope shows
// 0.5; averaging with a silent second channel would have given 0.25.
TEST_F(TelemetryTest, ChannelCountBeyondTheGivenChannelsReadsOnlyThoseGiven) {
  Output out(1, 2);
  out.data[0] = {0.5f, 0.5f};
  tap.write_block(engine, out.channels(), 2);
  EXPECT_EQ(word(WORD_CHANNELS), 1u);
  EXPECT_EQ(word_float(WORD_SCOPE), 0.5f);
}

// A block without channels must leave the frame count, the leading words and the scope alone, yet
// still ask the engine for its meters.
TEST_F(TelemetryTest, BlockWithoutChannelsStillRecordsMeters) {
  // Gives the words non-zero content first, so that a wrongful reset would be noticed.
  write_counting(5);
  std::array<uint32_t, 4> before{};
  for (std::size_t i = 0; i < 4; ++i) before[i] = word(i);
  std::vector<float> scope_before(SCOPE_LEN);
  for (std::size_t i = 0; i < SCOPE_LEN; ++i) scope_before[i] = word_float(WORD_SCOPE + i);

  engine.readings = {{1, -0.25f, 0.5f}};
  tap.write_block(engine, {}, 0);

  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(word(i), before[i]) << "word " << i;
  for (std::size_t i = 0; i < SCOPE_LEN; ++i)
    ASSERT_EQ(word_float(WORD_SCOPE + i), scope_before[i]);
  // One call came from write_counting and one from the block without channels.
  EXPECT_EQ(engine.meter_calls, 2);
  const auto slot1 = reader.take_engine_peaks(1);
  EXPECT_EQ(slot1[0], 0.25f);
  EXPECT_EQ(slot1[1], 0.5f);
}

// Left is the largest magnitude over both blocks, max(0.8, 0.1, 0.3, 0.0) = 0.8, and right comes
// to 0.9 from the second block. Taking resets the peaks to 0 but keeps the channel count.
TEST_F(TelemetryTest, OutputPeaksAccumulateByMaximumAndClearWhenTaken) {
  Output loud(2, 2), soft(2, 2);
  loud.data = {{-0.8f, 0.1f}, {0.2f, 0.6f}};
  soft.data = {{0.3f, 0.0f}, {0.0f, -0.9f}};
  tap.write_block(engine, loud.channels(), 2);
  tap.write_block(engine, soft.channels(), 2);
  Peaks peaks = reader.take_peaks();
  EXPECT_EQ(peaks.channels, 2u);
  EXPECT_EQ(peaks.peak[0], 0.8f);
  EXPECT_EQ(peaks.peak[1], 0.9f);
  peaks = reader.take_peaks();
  EXPECT_EQ(peaks.channels, 2u);
  EXPECT_EQ(peaks.peak[0], 0.0f);
  EXPECT_EQ(peaks.peak[1], 0.0f);
}

// Slots 0 to 3 are stored and higher ones dropped. Slot 0 keeps 0.5 and 0.25 because the second
// reading, 0.3 and 0.1, is lower on both sides.
TEST_F(TelemetryTest, EngineMeterSlotsByMaximumAndHighSlotsIgnored) {
  engine.readings = {{0, -0.5f, 0.25f}, {3, 0.125f, -2.0f}, {4, 7.0f, 7.0f}, {7, 9.0f, 9.0f}};
  tap.write_block(engine, {}, 0);
  engine.readings = {{0, 0.3f, 0.1f}};
  tap.write_block(engine, {}, 0);

  const auto slot0 = reader.take_engine_peaks(0);
  EXPECT_EQ(slot0[0], 0.5f);
  EXPECT_EQ(slot0[1], 0.25f);
  const auto slot3 = reader.take_engine_peaks(3);
  EXPECT_EQ(slot3[0], 0.125f);
  EXPECT_EQ(slot3[1], 2.0f);
  // A slot 4 written without a bounds check could spill into the words that follow the meters, so
  // those are checked one by one.
  for (std::size_t i = WORD_ENGINE_VALUES; i < WORD_SCOPE; ++i)
    EXPECT_EQ(word(i), 0u) << "slots above 3 must not reach word " << i;
  EXPECT_EQ(reader.take_engine_peaks(4), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(reader.take_engine_peaks(7), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(reader.take_engine_peaks(0), (std::array<float, 2>{0.0f, 0.0f})) << "cleared by taking";
  EXPECT_EQ(reader.engine_values(), (std::array<float, ENGINE_VALUE_COUNT>{}));
}

// Twenty blocks of 512 make 10240 frames, two and a half turns of the ring, so wrapping is
// measured too. Readings and buffers are set up outside the counted part.
TEST_F(TelemetryTest, WriteBlockAllocatesNothing) {
  engine.readings = {{0, 0.1f, 0.2f}, {1, 0.3f, 0.3f}};
  Output out(2, 512);
  EXPECT_EQ(allocations_during([&] {
              for (int i = 0; i < 20; ++i) tap.write_block(engine, out.channels(), 2);
              tap.write_block(engine, {}, 0);
            }),
            0u);
}

TEST(TelemetryCreation, LayoutSizeAndFrameLimit) {
  Telemetry t = telemetry_with_frame(0);
  EXPECT_EQ(t.reader.frame_capacity(), 0u);
  EXPECT_FALSE(t.reader.poll_frame());
  EXPECT_EQ(telemetry_word_count(10), 4148u);
  EXPECT_NO_THROW(telemetry_with_frame(MAX_FRAME));
  // Caught by hand because the text of the refusal is compared as well as its type.
  try {
    telemetry_with_frame(MAX_FRAME + 1);
    FAIL() << "expected a refusal";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "a frame of 65537 words is over MAX_FRAME");
  }
}

TEST(TelemetryFrames, DoubleBufferedFramesArriveOnceEach) {
  constexpr uint32_t F = 4;
  SharedWords words(telemetry_word_count(F));
  words[WORD_FRAME_SIZE].store(F);
  TelemetryReader reader(words, 0);
  FrameWriter writer(words, F);
  EXPECT_FALSE(reader.poll_frame()) << "nothing published";

  // Shorter than the capacity of 4, so the reader must go by the published length and not by the
  // buffer size.
  const std::array<uint32_t, 3> first{1, 2, 3};
  writer.publish(first);
  ASSERT_TRUE(reader.poll_frame());
  EXPECT_EQ(std::vector<uint32_t>(reader.frame().begin(), reader.frame().end()),
            std::vector<uint32_t>(first.begin(), first.end()));
  EXPECT_FALSE(reader.poll_frame()) << "same sequence number";

  const std::array<uint32_t, 4> second{7, 8, 9, 10};
  writer.publish(second);
  ASSERT_TRUE(reader.poll_frame());
  EXPECT_EQ(std::vector<uint32_t>(reader.frame().begin(), reader.frame().end()),
            std::vector<uint32_t>(second.begin(), second.end()));
  // The first word of a buffer is the frame's length, here 3. The second frame went to the other
  // buffer, which leaves this one intact.
  EXPECT_EQ(words[frame_buffer_word(F, 1)].load(), 3u) << "the first frame stays in buffer 1";
}

// The frame claims 1000 words in a buffer of 2, and the reader must cut it to 2.
TEST(TelemetryFrames, ClaimedLengthIsLimitedToCapacity) {
  constexpr uint32_t F = 2;
  SharedWords words(telemetry_word_count(F));
  words[WORD_FRAME_SIZE].store(F);
  TelemetryReader reader(words, 0);
  FrameWriter writer(words, F);
  const std::array<uint32_t, 2> data{5, 6};
  writer.fill(1, data, 1000);
  // The sequence number is stored by hand after the fill; its change is what makes poll_frame see
  // a new frame.
  words[WORD_FRAME_SEQ].store(1);
  ASSERT_TRUE(reader.poll_frame());
  EXPECT_EQ(reader.frame().size(), 2u);
}

TEST(TelemetryFrames, ReaderNeverReadsPastShortWords) {
  // Words announcing a larger frame than they hold: the reader limits itself to what fits.
  SharedWords words(telemetry_word_count(3));
  words[WORD_FRAME_SIZE].store(1000);
  TelemetryReader reader(words, 0);
  EXPECT_EQ(reader.frame_capacity(), 3u);
  words[WORD_FRAME_SEQ].store(1);
  // Buffer positions follow from the capacity that fits, 3, and not from the announced 1000. Both
  // the announced size and the frame length are oversized here, and each must be cut.
  words[frame_buffer_word(3, 1)].store(1000);
  EXPECT_TRUE(reader.poll_frame());
  EXPECT_EQ(reader.frame().size(), 3u);
}

}  // namespace
}  // namespace weftline_bridge
