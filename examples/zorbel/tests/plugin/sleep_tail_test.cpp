// A silent instance sleeps and wakes without a sample's difference, and "clap.tail" says how long
// the sound goes on after the last note, through the built plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plugin_fixture.hpp"
#include "weftline_host/events.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;

// Plays timed notes and parameter changes to the plug-in in blocks of 256 frames at 48 kHz and
// checks the status, constant mask and samples that come back. Positions are absolute frames from
// the start of a phrase; at() makes them from seconds, and each block is handed its own part of
// the event list. Parameter changes travel as events too, so a block must be processed before the
// reported tail can reflect them. The tests cover falling asleep and waking, equal output with and
// without skipped blocks, and whether the reported tail is long enough.
constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 256;

class SleepTailTest : public ActivePluginTest {
 protected:
  // The fixture activates the plug-in with the same rate and block size that at() and the loops
  // below count in.
  SleepTailTest() : ActivePluginTest(RATE, BLOCK) {}
  // A value by its shown text, at time 0 of `events`.
  void set(EventList& events, const char* name, const char* text) const {
    const auto value = plugin->text_to_value(id(name), text);
    // A failed ASSERT leaves only this helper: the calling test runs on without the event, though
    // it is marked as failed.
    ASSERT_TRUE(value) << name << " = " << text;
    events.param(0, id(name), *value);
  }
  // Every parameter of a factory preset, at time 0 of `events`.
  static void preset(EventList& events, std::string_view name) {
    for (const auto& f : zorbel::FACTORY_PRESETS) {
      if (f.name != name) continue;
      const auto values = weftline_model::Preset::parse(f.text)->values_for(zorbel::PARAMS);
      for (uint32_t row = 0; row < values.size(); ++row) events.param(0, row + 1, values[row]);
    }
  }
};

struct Take {
  // Skipped blocks are stored as zeros, so takes of the same length can be compared frame by
  // frame.
  std::vector<float> left, right;
  int sleeps = 0;       // blocks answered with sleep
  int left_out = 0;     // blocks a sleep-honouring host did not ask for
  int constant = 0;     // blocks with both outputs marked constant
};

// Plays `events` for `frames`. A host that honours sleep calls process again only for a block
// with events (and fills the blocks it leaves out with silence itself).
Take play(weftline_host::Plugin& plugin, EventList& events, uint64_t frames, bool honour_sleep) {
  Take take;
  AudioOut out(2, BLOCK);
  // Starts false, so the first block is processed even when it holds no events.
  bool asleep = false;
  for (uint64_t pos = 0; pos < frames; pos += BLOCK) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(BLOCK, frames - pos));
    const clap_input_events_t* in = events.block(pos, n);
    // All three must hold: one event in the block is enough to have a sleeping instance called
    // again.
    if (honour_sleep && asleep && in->size(in) == 0) {
      ++take.left_out;
      take.left.insert(take.left.end(), n, 0.0f);
      take.right.insert(take.right.end(), n, 0.0f);
      continue;
    }
    // The buffer is reused, so a bit left from the block before would be counted as this block's
    // answer.
    out.buffer.constant_mask = 0;
    const clap_process_status status = plugin.process(n, in, &out);
    asleep = status == CLAP_PROCESS_SLEEP;
    take.sleeps += asleep;
    // Bit 0 stands for the left channel and bit 1 for the right; both must be set for the block to
    // count.
    take.constant += (out.buffer.constant_mask & 3u) == 3u;
    take.left.insert(take.left.end(), out.data[0].begin(), out.data[0].begin() + n);
    take.right.insert(take.right.end(), out.data[1].begin(), out.data[1].begin() + n);
  }
  return take;
}

// Cuts any fraction of a frame: at(0.5) is 24000.
uint64_t at(double seconds) { return static_cast<uint64_t>(seconds * RATE); }

TEST_F(SleepTailTest, AfterTheTailItSleepsWithConstantOutputsAndANoteWakesItInTheSameBlock) {
  EventList events;
  events.note_on(0, 60, 0.8).note_off(at(0.3), 60);
  // The release, then the seconds of silence the engine waits out before it sleeps.
  const uint64_t bound = at(0.3) + *plugin->tail() + at(2.5);
  AudioOut out(2, BLOCK);
  uint64_t pos = 0;
  clap_process_status status = CLAP_PROCESS_CONTINUE;
  // Ends at the first block answered with sleep, leaving that block's samples and mask in `out`
  // for the checks below. Reaching `bound` first leaves another status, and the ASSERT fails.
  for (; pos < bound && status != CLAP_PROCESS_SLEEP; pos += BLOCK) {
    out.buffer.constant_mask = 0;
    status = plugin->process(BLOCK, events.block(pos, BLOCK), &out);
  }
  ASSERT_EQ(status, CLAP_PROCESS_SLEEP) << "no sleep within " << bound << " frames";
  EXPECT_EQ(out.buffer.constant_mask & 3u, 3u);
  // The mask only says that a channel holds one value throughout; the samples must also be zero.
  EXPECT_TRUE(std::all_of(out.data[0].begin(), out.data[0].end(), [](float x) { return x == 0; }));

  // Cleared again so that the bits checked next can only come from this call.
  out.buffer.constant_mask = 0;
  EXPECT_EQ(plugin->process(BLOCK, nullptr, &out), CLAP_PROCESS_SLEEP) << "asleep it stays";
  EXPECT_EQ(out.buffer.constant_mask & 3u, 3u);

  EventList note;
  // The note starts inside the block, so the one call must give frames 0 to 99 silent and sound
  // from frame 100 on.
  note.note_on(100, 64, 0.9);
  out.buffer.constant_mask = 0;
  EXPECT_EQ(plugin->process(BLOCK, note.all(), &out), CLAP_PROCESS_CONTINUE);
  // A block that goes from silence to sound is not constant, so neither bit may be set.
  EXPECT_EQ(out.buffer.constant_mask & 3u, 0u);
  // Highest absolute sample of the left channel from `from` up to but not including `to`.
  const auto loudest = [&](uint32_t from, uint32_t to) {
    float peak = 0.0f;
    for (uint32_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(out.data[0][i]));
    return peak;
  };
  EXPECT_EQ(loudest(0, 100), 0.0f);
  EXPECT_GT(loudest(100, BLOCK), 0.0f) << "the note sounds from its own frame";
}

TEST_F(SleepTailTest, APhraseRendersTheSameWhetherTheHostHonoursSleepOrNot) {
  // Vibrato, delay and reverb; rests long enough for sleep between the notes.
  const auto phrase = [this](EventList& events) {
    for (const auto& [name, text] : {std::pair{"Vibrato", "On"}, {"Vibrato Depth", "80"},
                                     {"Reverb On", "On"}, {"Delay On", "On"}}) {
      set(events, name, text);
    }
    for (double start : {0.0, 14.0, 14.4, 28.0}) {
      // The starts 14.0 and 14.4 both give key 88, so that key is struck again 0.1 s after its
      // release; 0.0 gives 60 and 28.0 gives 116.
      const auto key = static_cast<int16_t>(60 + 2 * static_cast<int>(start));
      events.note_on(at(start), key, 0.8).note_off(at(start + 0.3), key);
    }
  };
  EventList first_events, second_events;
  phrase(first_events);
  phrase(second_events);
  const Take honouring = play(*plugin, first_events, at(30.0), true);
  // The second take needs an instance with no past, brought up in CLAP's order: init, activate,
  // start processing.
  auto other = create();
  ASSERT_TRUE(other->init());
  ASSERT_TRUE(other->activate(RATE, 1, BLOCK));
  ASSERT_TRUE(other->start_processing());
  const Take calling = play(*other, second_events, at(30.0), false);

  // Without a skipped block both takes would have made the same calls, and their equality would
  // say nothing about sleep.
  EXPECT_GT(honouring.left_out, 0) << "the instance slept";
  EXPECT_GT(calling.sleeps, 0);
  EXPECT_GT(calling.constant, 0);
  ASSERT_EQ(honouring.left.size(), calling.left.size());
  // Compared exactly, with no tolerance: whatever the skipped calls would have advanced must not
  // be heard later.
  EXPECT_TRUE(honouring.left == calling.left && honouring.right == calling.right);
  // Searches from frame 1344000, where the last note starts.
  const float peak = *std::max_element(calling.left.begin() + at(28.0), calling.left.end());
  EXPECT_GT(peak, 0.01f) << "the last note after a sleep sounds";
}

TEST_F(SleepTailTest, TheTailGrowsWithReverbDecayAndDelayFeedbackAndTheHostHearsOfIt) {
  AudioOut out(2, BLOCK);
  // Sends the settings in one block, then reads the tail. They stay in force for later calls, so
  // each tail below is measured on top of the earlier settings.
  const auto tail_after = [&](std::initializer_list<std::pair<const char*, const char*>> values) {
    EventList events;
    for (const auto& [name, text] : values) set(events, name, text);
    plugin->process(BLOCK, events.all(), &out);
    return *plugin->tail();
  };
  const uint32_t plain = tail_after({});
  // Taken after the plain reading, so only the reverb settings can raise the count.
  const int changes = host.tail_changes;
  const uint32_t short_reverb = tail_after({{"Reverb On", "On"}, {"Reverb Decay", "1"}});
  EXPECT_GT(host.tail_changes, changes);
  const uint32_t long_reverb = tail_after({{"Reverb Decay", "6"}});
  const uint32_t low_feedback = tail_after({{"Delay On", "On"}, {"Delay Feedback", "20"}});
  const uint32_t high_feedback = tail_after({{"Delay Feedback", "90"}});
  EXPECT_LT(plain, short_reverb);
  EXPECT_LT(short_reverb, long_reverb);
  // The reverb is still on with its decay of 6 here, so switching on the delay must lengthen the
  // tail further.
  EXPECT_LT(long_reverb, low_feedback);
  EXPECT_LT(low_feedback, high_feedback);
  const int settled = host.tail_changes;
  // An empty list still processes a block, which must not announce the same tail again.
  tail_after({});
  EXPECT_EQ(host.tail_changes, settled) << "no news without a change";
}

TEST_F(SleepTailTest, RenderingTheReportedTailAfterTheLastNoteCatchesTheWholeTail) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> values;
  };
  const Case cases[] = {
      {"reverb", {{"Reverb On", "On"}, {"Reverb Decay", "4"}, {"Reverb Mix", "100"}}},
      {"delay",
       {{"Delay On", "On"}, {"Delay Feedback", "80"}, {"Delay Time", "0.5"}, {"Delay Mix", "100"}}},
      {"release", {{"Sustain", "On"}, {"Long", "On"}}},
  };
  for (const Case& c : cases) {
    // Each case starts again at frame 0, so the sound of the one before must be cut off. CLAP's
    // reset keeps parameter values, so the reverb set by the first case is still on in the later
    // ones.
    plugin->reset();
    EventList events;
    for (const auto& [name, text] : c.values) set(events, name, text);
    events.note_on(0, 48, 1.0).note_on(0, 55, 1.0).note_off(at(0.5), 48).note_off(at(0.5), 55);
    AudioOut out(2, BLOCK);
    plugin->process(BLOCK, events.block(0, BLOCK), &out);  // the settings first
    // Read after the first block, when the settings have arrived, and before the notes end at
    // frame 24000.
    const uint64_t tail = *plugin->tail();
    const uint64_t end = at(0.5) + tail;
    float after = 0.0f;
    // Block 0 has been played above, so the loop goes on from the second.
    for (uint64_t pos = BLOCK; pos < end + at(1.0); pos += BLOCK) {
      plugin->process(BLOCK, events.block(pos, BLOCK), &out);
      // A block that begins before `end` is left out whole, even when it reaches past it; blocks
      // starting within the second after `end` are measured.
      if (pos < end) continue;
      for (int ch = 0; ch < 2; ++ch) {
        for (float x : out.data[ch]) after = std::max(after, std::fabs(x));
      }
    }
    // -90 dBFS is 10^-4.5, a sample value of about 0.00003.
    EXPECT_LT(after, std::pow(10.0f, -90.0f / 20.0f))
        << c.what << ": sound left after a tail of " << tail << " frames";
  }
}

}  // namespace
