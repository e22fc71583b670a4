// The standalone's real-time path without JACK: MIDI at its frames sounds as an offline render
// does, the audio thread never allocates, and the instance moves safely between the threads.
#include "audio_path.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "alloc_counter.hpp"
#include "note_render.hpp"
#include "signal_measure.hpp"
#include "zorbel_engine/control_period.hpp"

namespace {

using note_render::BLOCK;
using note_render::RATE;
using polyzorbel::AudioPath;

// One block as JACK's process callback hands it over: MIDI bytes at frame offsets.
struct Midi {
  // Counted from the start of the block, not of the run.
  uint32_t frame;
  std::array<uint8_t, 3> bytes;
};

// Plays one block: refill the path's event list, then render. Without the clear, the previous
// block's notes would be played again. Nothing here sorts, so `midi` must already be in frame
// order, as CLAP asks of an event list.
void process(AudioPath& path, std::span<const Midi> midi, std::span<float> left,
             std::span<float> right) {
  path.events().clear();
  for (const Midi& m : midi) {
    if (const auto event = weftline_host::channel_message(m.bytes)) path.events().push(m.frame, *event);
  }
  path.process(weftline_host::Transport{}, left, right);
}

class AudioPathTest : public ::testing::Test {
 protected:
  // Must stay above `path`, which is built from the session's plug-in: members are created in this
  // order and destroyed in reverse.
  polyzorbel::Session session{POLYZORBEL_CLAP};
  AudioPath path{*session.plugin};
};

TEST_F(AudioPathTest, PlaysMidiAtItsFramesAsAnOfflineRenderDoes) {
  // The note starts at frame 100 and ends at 20 * 256 + 7 = 5127. Neither is on a block edge, so a
  // lost offset would change the output.
  const note_render::Note a{69, 100, 100, 20 * BLOCK + 7};
  const uint64_t frames = 40 * BLOCK;
  const note_render::Stereo expected = note_render::render({a}, frames);

  ASSERT_TRUE(path.activate(RATE, BLOCK));
  std::vector<float> left(frames), right(frames);
  for (uint64_t at = 0; at < frames; at += BLOCK) {
    std::vector<Midi> midi;
    // The half-open range gives an event to one block only. The note off at 5127 belongs to the
    // block starting at 5120 and gets offset 7.
    if (at <= a.on && a.on < at + BLOCK) midi.push_back({uint32_t(a.on - at), {0x90, 69, a.velocity}});
    if (at <= a.off && a.off < at + BLOCK) midi.push_back({uint32_t(a.off - at), {0x80, 69, 0}});
    process(path, midi, {left.data() + at, BLOCK}, {right.data() + at, BLOCK});
  }
  // A note starts sounding at the engine's first control tick from its frame on.
  const std::size_t first_sound = signal_measure::onset(left, 0.0f);
  EXPECT_GE(first_sound, a.on);
  EXPECT_LT(first_sound, a.on + zorbel_engine::CONTROL_PERIOD);
  // Exact equality is fair here: the same plug-in runs at the same rate and block size with events
  // at the same frames.
  EXPECT_EQ(left, expected.left);
  EXPECT_EQ(right, expected.right);
}

TEST_F(AudioPathTest, TheAudioThreadNeverAllocates) {
  ASSERT_TRUE(path.activate(RATE, BLOCK));
  std::array<float, BLOCK> left{}, right{};
  // The event lists are built before the watch starts, and midi_of returns views of them, so the
  // test's own vectors add nothing to the count.
  std::vector<Midi> chord;
  // Keys 40, 43 and so on to 79 make 14 notes. The key is also the frame offset, which keeps them
  // in order and inside the block.
  for (uint8_t key = 40; key < 80; key += 3) chord.push_back({key, {0x90, key, 90}});
  const std::vector<Midi> moves = {{0, {0xB0, 1, 100}}, {10, {0xE0, 0, 90}}, {20, {0xB0, 64, 127}},
                                   {30, {0xD0, 60, 0}}};
  std::vector<Midi> release;
  for (uint8_t key = 40; key < 80; key += 3) release.push_back({key, {0x80, key, 0}});
  const auto midi_of = [&](int block) -> std::span<const Midi> {
    if (block == 0) return chord;
    if (block == 50) return moves;
    if (block == 100) return release;
    return {};
  };
  float peak = 0.0f;
  {
    alloc_counter::Watch watch;
    for (int block = 0; block < 300; ++block) {
      process(path, midi_of(block), left, right);
      for (float v : left) peak = std::max(peak, std::fabs(v));
    }
    EXPECT_EQ(watch.allocations(), 0u);
  }
  // A silent path could pass the allocation check by doing no work, so the notes must have been
  // heard.
  EXPECT_GT(peak, 0.01f);
}

// The main thread activates and deactivates while the audio thread keeps calling process().
// deactivate() waits for that thread to give the instance back, so it succeeds only while blocks
// are running.
TEST_F(AudioPathTest, HandsTheInstanceOverWhileBlocksGoOn) {
  // An audio thread as JACK's: blocks one after another, at a size the "server" may change.
  std::atomic<uint32_t> block_frames{BLOCK};
  std::atomic<bool> running{true};
  std::atomic<float> last_peak{0.0f};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> left(4 * BLOCK), right(4 * BLOCK);
    const Midi key[] = {{0, {0x90, 69, 100}}};
    while (running) {
      // Read once per block, so that both spans and the peak loop agree on the size even if the
      // main thread changes it meanwhile.
      const uint32_t n = block_frames;
      process(path, key, {left.data(), n}, {right.data(), n});
      float peak = 0.0f;
      for (uint32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(left[i]));
      // Stored before the counter goes up, so whoever sees the new count also sees this block's
      // peak or a later one.
      last_peak = peak;
      ++blocks;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // Waits for `count` more blocks, then answers whether the last one sounded.
  const auto sounds_after = [&](int count) {
    // The block under way at the call may still have begun with the old state, which is why
    // callers wait for several.
    const int until = blocks + count;
    while (blocks < until) std::this_thread::yield();
    return last_peak > 0.0f;
  };

  EXPECT_FALSE(sounds_after(3)) << "not active yet";
  ASSERT_TRUE(path.activate(RATE, BLOCK));
  EXPECT_TRUE(sounds_after(20));
  block_frames = 2 * BLOCK;
  EXPECT_FALSE(sounds_after(3)) << "longer blocks than activated for are silent";
  ASSERT_TRUE(path.deactivate(std::chrono::milliseconds(2000)));
  EXPECT_FALSE(session.plugin->active());
  ASSERT_TRUE(path.activate(RATE, 2 * BLOCK));
  EXPECT_TRUE(sounds_after(20));
  EXPECT_EQ(path.max_frames(), 2 * BLOCK);

  running = false;
  audio.join();
  EXPECT_FALSE(path.deactivate(std::chrono::milliseconds(50)))
      << "no audio thread hands the instance back";
  // The audio thread has been joined, so no block can be using the instance and no handover is
  // needed.
  path.deactivate_stopped();
  EXPECT_FALSE(session.plugin->active());
  EXPECT_FALSE(path.active());
}

}  // namespace
