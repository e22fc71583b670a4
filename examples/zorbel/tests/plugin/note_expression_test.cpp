// Per-note control through the built plug-in: note expressions, per-voice and global parameter
// modulation, the end of every note reported to the host, and MPE over MIDI 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc_counter.hpp"
#include "plugin_fixture.hpp"
#include "signal_measure.hpp"
#include "weftline_host/events.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::OutputEvents;

// Plays short event scripts block by block, records both channels and the note-end events, and
// measures pitch, level or brightness over a stretch of the recording. Many tests sound two notes
// at once and pan them hard apart, so the left channel shows the note that was changed and the
// right one the note that must stay as it was. Notes left sounding carry over from one take to the
// next, so a test that plays several resets the plug-in between them. The last test measures no
// sound and counts allocations instead.
constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 256;
constexpr int16_t A3 = 57;  // 220 Hz
constexpr double A3_HZ = 220.0;
constexpr double LEFT = 0.0, RIGHT = 1.0;  // pan expression values

// One recording made by play(). The channels hold whole blocks, so they may run a little past the
// time asked for.
struct Take {
  std::vector<float> left, right;
  std::vector<std::pair<uint64_t, clap_event_note_t>> ends;  // block start, event
};

double fundamental_hz(const std::vector<float>& x, size_t from, size_t to) {
  return signal_measure::pitch_hz(x, RATE, from, to);
}

// The range is half open and must not be empty, as the sum is divided by its length.
double rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// How much of the signal is high frequency: RMS of the first difference over RMS.
double brightness(const std::vector<float>& x, size_t from, size_t to) {
  // For a pure tone of frequency f the result is 2 sin(pi f / RATE): about 0.03 at 220 Hz and 1 at
  // 8 kHz. It is a ratio, so loudness cancels out, but a silent range has no usable result.
  double diff = 0.0;
  for (size_t i = from + 1; i < to; ++i) diff += std::pow(static_cast<double>(x[i]) - x[i - 1], 2);
  return std::sqrt(diff / static_cast<double>(to - from)) / rms(x, from, to);
}

size_t at(double seconds) { return static_cast<size_t>(seconds * RATE); }

class NoteExpressionTest : public ActivePluginTest {
 protected:
  NoteExpressionTest() : ActivePluginTest(RATE, BLOCK) {}

  // Renders from time 0 of the script in steps of BLOCK, handing the plug-in the events of each
  // stretch. The length rounds up to whole blocks: 0.5 s is 24000 frames, which takes 94 blocks
  // and yields 24064 samples per channel.
  Take play(EventList& events, double seconds) {
    Take take;
    AudioOut out(2, BLOCK);
    const uint64_t frames = at(seconds);
    for (uint64_t pos = 0; pos < frames; pos += BLOCK) {
      OutputEvents captured;
      plugin->process(BLOCK, events.block(pos, BLOCK), &out, &captured);
      take.left.insert(take.left.end(), out.data[0].begin(), out.data[0].end());
      take.right.insert(take.right.end(), out.data[1].begin(), out.data[1].end());
      for (const auto& e : captured.events) {
        if (e.header().type == CLAP_EVENT_NOTE_END) {
          // Only the block's start is kept as the time, so an end is located to within 256 frames.
          take.ends.emplace_back(pos, e.as<clap_event_note_t>());
        }
      }
    }
    return take;
  }
};

// Two notes on the same key told apart by id, panned apart so each side hears one.
EventList two_notes_on_one_key() {
  EventList events;
  // The last argument is the note id. Key, channel and port are the same for both notes, so the id
  // alone tells them apart.
  events.note_on(0, A3, 0.8, 0, 0, 1).note_on(0, A3, 0.8, 0, 0, 2);
  events.expression(0, CLAP_NOTE_EXPRESSION_PAN, LEFT, 1);
  events.expression(0, CLAP_NOTE_EXPRESSION_PAN, RIGHT, 2);
  return events;
}

TEST_F(NoteExpressionTest, TuningMovesOnlyItsOwnNote) {
  EventList events = two_notes_on_one_key();
  events.expression(0, CLAP_NOTE_EXPRESSION_TUNING, 12.0, 1);
  const Take take = play(events, 0.5);
  // Twelve semitones double the pitch to 440 Hz. The tolerance of 0.2 % is about 3.5 cents, and
  // the first 0.1 s is left out of the measurement.
  EXPECT_NEAR(fundamental_hz(take.left, at(0.1), at(0.5)), 2.0 * A3_HZ, 2.0 * A3_HZ * 2e-3);
  EXPECT_NEAR(fundamental_hz(take.right, at(0.1), at(0.5)), A3_HZ, A3_HZ * 2e-3);
}

TEST_F(NoteExpressionTest, TuningByKeyAndChannelReachesTheNotesThere) {
  EventList events;
  events.note_on(0, A3, 0.8, 0).note_on(0, A3 + 7, 0.8, 0);
  // The note-ons carry no id, so the expression leaves it at -1, which matches any, and picks the
  // note by key and channel. The tuning event below leaves the channel open as well.
  events.expression(0, CLAP_NOTE_EXPRESSION_PAN, LEFT, -1, A3, 0);
  events.expression(0, CLAP_NOTE_EXPRESSION_PAN, RIGHT, -1, A3 + 7, 0);
  // Later than the note on: from its time on, and from the default before.
  events.expression(at(0.1), CLAP_NOTE_EXPRESSION_TUNING, -12.0, -1, A3, -1);
  const Take take = play(events, 0.6);
  // This stretch ends before the tuning event and holds only about 17 periods of 220 Hz, hence the
  // wider tolerance.
  EXPECT_NEAR(fundamental_hz(take.left, at(0.01), at(0.09)), A3_HZ, A3_HZ * 5e-3);
  EXPECT_NEAR(fundamental_hz(take.left, at(0.2), at(0.6)), A3_HZ / 2, A3_HZ / 2 * 2e-3);
  const double fifth = A3_HZ * std::exp2(7.0 / 12.0);
  EXPECT_NEAR(fundamental_hz(take.right, at(0.2), at(0.6)), fifth, fifth * 2e-3);
}

TEST_F(NoteExpressionTest, VolumeZeroSilencesOnlyItsOwnNote) {
  EventList events = two_notes_on_one_key();
  events.expression(0, CLAP_NOTE_EXPRESSION_VOLUME, 0.0, 1);
  const Take take = play(events, 0.3);
  // Measured from the first sample: the volume event shares the note's start time, so not even the
  // attack may be heard. It also shows that the other note, panned right, does not leak into the
  // left.
  EXPECT_LT(rms(take.left, 0, take.left.size()), 1e-9);
  EXPECT_GT(rms(take.right, at(0.05), at(0.3)), 0.05);

  // A move afterwards fades (no step) to silence within a few milliseconds.
  plugin->reset();
  EventList later = two_notes_on_one_key();
  later.expression(at(0.2), CLAP_NOTE_EXPRESSION_VOLUME, 0.0, 2);
  const Take faded = play(later, 0.4);
  const double before = rms(faded.right, at(0.15), at(0.2));
  // The first 5 ms after the event must keep at least 30 % of the earlier level; a hard cut would
  // leave almost nothing.
  EXPECT_GT(rms(faded.right, at(0.2), at(0.205)), 0.3 * before);
  EXPECT_LT(rms(faded.right, at(0.3), at(0.4)), 1e-9);
  EXPECT_GT(rms(faded.left, at(0.3), at(0.4)), 0.05);
}

TEST_F(NoteExpressionTest, ParamModOnOneNoteIdMovesOnlyThatVoice) {
  const clap_id low_pass = id("Low Pass");
  EventList plain = two_notes_on_one_key();
  const Take reference = play(plain, 0.5);
  // The reference notes were never released. Without the reset they would sound on into the second
  // take, and the exact comparison could not hold.
  plugin->reset();

  EventList events = two_notes_on_one_key();
  // Modulation is an offset on top of the parameter's value: voice 1 works with 10 - 6 = 4, while
  // the value itself stays at 10.
  events.param_mod(0, low_pass, -6.0, 1);
  const Take modulated = play(events, 0.5);
  EXPECT_EQ(modulated.right, reference.right) << "the other voice plays as before, bit for bit";
  EXPECT_LT(brightness(modulated.left, at(0.1), at(0.5)),
            0.5 * brightness(reference.left, at(0.1), at(0.5)));
  EXPECT_EQ(plugin->param_value(low_pass), 10.0) << "the parameter's value stays";
}

TEST_F(NoteExpressionTest, GlobalParamModReachesEveryVoiceAndEndsAtZero) {
  const clap_id low_pass = id("Low Pass");
  EventList plain = two_notes_on_one_key();
  const Take reference = play(plain, 1.0);
  plugin->reset();

  EventList events = two_notes_on_one_key();
  events.param_mod(0, low_pass, -6.0);
  // A new amount replaces the one before it and does not add to it, so 0 takes the offset away.
  events.param_mod(at(0.5), low_pass, 0.0);
  const Take take = play(events, 1.0);
  for (const auto* side : {&take.left, &take.right}) {
    // Picks the reference channel by comparing addresses, so each side is held against its own.
    const auto& ref = side == &take.left ? reference.left : reference.right;
    EXPECT_LT(brightness(*side, at(0.1), at(0.5)), 0.5 * brightness(ref, at(0.1), at(0.5)));
    // Once the filter has settled the voices play what they would have without it.
    double worst = 0.0;
    for (size_t i = at(0.7); i < at(1.0); ++i)
      worst = std::max(worst, double(std::fabs((*side)[i] - ref[i])));
    // Close and not equal, because the filter still carries a fading trace of the modulated half.
    EXPECT_LT(worst, 1e-4);
  }
  EXPECT_EQ(plugin->param_value(low_pass), 10.0);
}

TEST_F(NoteExpressionTest, EveryNoteEndsOnceAfterItsRelease) {
  const clap_id width = id("Width");
  for (const double voices : {0.0, 3.0}) {  // one voice, and a stack of four
    SCOPED_TRACE(voices);
    plugin->reset();
    EventList events;
    events.param(0, width, voices);
    events.note_on(0, 60, 0.8, 2, 0, 7).note_on(0, 64, 0.8, 2, 0, 8);
    events.note_off(at(0.2), 60, 0.0, 2, 0, 7).note_off(at(0.4), 64, 0.0, 2, 0, 8);
    // Leaves 3.6 s after the last release for both notes to fade out and report their end.
    const Take take = play(events, 4.0);
    // Two in both rounds: a note played by a stack of four voices must still report one end, not
    // four.
    ASSERT_EQ(take.ends.size(), 2u);
    const int16_t keys[] = {60, 64};
    const int32_t ids[] = {7, 8};
    const double offs[] = {0.2, 0.4};
    for (int n = 0; n < 2; ++n) {
      const auto& [block, end] = take.ends[n];
      EXPECT_EQ(end.note_id, ids[n]);
      EXPECT_EQ(end.key, keys[n]);
      EXPECT_EQ(end.channel, 2);
      EXPECT_EQ(end.port_index, 0);
      // The first release, at frame 9600, lies inside the block that starts at 9472, so its end
      // must come in the block at 9728 or later.
      EXPECT_GT(block, at(offs[n])) << "after the release";
    }
  }
}

TEST_F(NoteExpressionTest, AStolenVoiceEndsItsNote) {
  EventList events;
  // Sixteen voices sound at most: the seventeenth note steals the oldest.
  for (int n = 0; n < 17; ++n) {
    // Starts are 64 frames apart, which makes id 100 on key 48 clearly the oldest. Nothing is
    // released, so the one end expected below can only come from the steal.
    events.note_on(static_cast<uint64_t>(n) * 64, static_cast<int16_t>(48 + n), 0.8, 0, 0, 100 + n);
  }
  const Take take = play(events, 0.5);
  ASSERT_EQ(take.ends.size(), 1u);
  EXPECT_EQ(take.ends[0].second.note_id, 100);
  EXPECT_EQ(take.ends[0].second.key, 48);
}

// MPE: a configuration message opens the lower zone; each note on a member channel bends alone.
TEST_F(NoteExpressionTest, MpeMemberBendMovesOnlyItsChannelsNote) {
  struct Case {
    const char* name;
    int range;     // RPN 0 on a member channel, or -1 for the default
    uint16_t raw;  // pitch bend
    double semitones;
  };
  // Bend is a 14-bit number centred on 8192. With the MPE default of 48 semitones, 6144 gives
  // (6144 - 8192) / 8192 * 48 = -12. The top value 16383 falls just short of 12 semitones, well
  // within the tolerance.
  const Case cases[] = {
      {"default range, a quarter down", -1, 6144, -12.0},
      {"twelve semitones, all the way up", 12, 16383, 12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin->reset();
    EventList events;
    // Controllers 101 and 100 select registered parameter 6, the MPE configuration, and controller
    // 6 sets 15 member channels. Sent on the first channel, this opens the lower zone.
    events.midi(0, 0xB0, 101, 0).midi(0, 0xB0, 100, 6).midi(0, 0xB0, 6, 15);
    if (c.range >= 0) {
      events.midi(0, 0xB1, 101, 0).midi(0, 0xB1, 100, 0).midi(0, 0xB1, 6, uint8_t(c.range));
    }
    events.midi(1, 0x91, A3, 100).midi(1, 0x92, A3, 100);  // MIDI channels 2 and 3
    // MIDI notes have no note id, so the pan finds them by key and zero-based channel.
    events.expression(1, CLAP_NOTE_EXPRESSION_PAN, LEFT, -1, A3, 1);
    events.expression(1, CLAP_NOTE_EXPRESSION_PAN, RIGHT, -1, A3, 2);
    // The low seven bits go first: 6144 is sent as 0 and 48, 16383 as 127 and 127.
    events.midi(at(0.1), 0xE1, c.raw & 0x7F, uint8_t(c.raw >> 7));
    const Take take = play(events, 0.6);
    const double bent = A3_HZ * std::exp2(c.semitones / 12.0);
    EXPECT_NEAR(fundamental_hz(take.left, at(0.2), at(0.6)), bent, bent * 2e-3);
    EXPECT_NEAR(fundamental_hz(take.right, at(0.2), at(0.6)), A3_HZ, A3_HZ * 2e-3);
  }
}

TEST_F(NoteExpressionTest, PerNoteControlNeverAllocates) {
  const clap_id low_pass = id("Low Pass");
  EventList events;
  events.midi(0, 0xB0, 101, 0).midi(0, 0xB0, 100, 6).midi(0, 0xB0, 6, 15);
  for (int i = 0; i < 40; ++i) {
    const auto t = static_cast<uint64_t>(i * 12);
    const auto key = static_cast<int16_t>(36 + i);
    events.note_on(t, key, 0.8, 0, 0, i);
    // Relies on the expression kinds being numbered without gaps from volume at 0 to pressure.
    for (clap_note_expression kind = 0; kind <= CLAP_NOTE_EXPRESSION_PRESSURE; ++kind) {
      events.expression(t + 1, kind, 0.3, i);
    }
    events.param_mod(t + 2, low_pass, -1.0, i).param_mod(t + 3, low_pass, 0.5);
    // 1 + i % 15 runs over channels 1 to 15 and so leaves out 0, the zone's manager channel.
    events.midi(t + 4, static_cast<uint8_t>(0x90 | (1 + i % 15)), uint8_t(key), 90);
    events.midi(t + 5, static_cast<uint8_t>(0xE0 | (1 + i % 15)), 0, uint8_t(i));
    events.midi(t + 6, static_cast<uint8_t>(0xD0 | (1 + i % 15)), uint8_t(i), 0);
    if (i % 3 == 0) events.note_off(t + 7, key, 0.0, 0, 0, i);
  }
  const clap_input_events_t* list = events.all();
  AudioOut out(2, 512);
  OutputEvents captured;
  // Reserved before the watch starts, so that storing the plug-in's output events does not count
  // as an allocation.
  captured.events.reserve(10000);
  clap_process_t p = weftline_host::bare_process(512, out, list, captured.clap());
  alloc_counter::Watch watch;
  // The same list is played 40 times, so note ids and keys come round again while earlier notes
  // may still be sounding.
  for (int block = 0; block < 40; ++block) plugin->clap()->process(plugin->clap(), &p);
  plugin->clap()->reset(plugin->clap());
  plugin->clap()->process(plugin->clap(), &p);
  EXPECT_EQ(watch.allocations(), 0u);
}

}  // namespace
