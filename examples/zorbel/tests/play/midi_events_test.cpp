// MIDI bytes as the standalone hands them to the plug-in, and the fixed list one block carries.
#include <gtest/gtest.h>

#include <vector>

#include "weftline_host/events.hpp"

namespace {

using weftline_host::AnyEvent;
using weftline_host::BlockEvents;
using weftline_host::channel_message;

// Notes become CLAP note events with velocity scaled to 0..1, other channel messages stay raw
// MIDI, and anything else yields no event.
TEST(ChannelMessage, NotesBecomeNoteEventsAndTheRestMidi) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::optional<uint16_t> type;  // none: dropped
    // These are compared for notes only. The low four bits of the status byte are the channel, so
    // 0x93 is a note on for channel 3.
    int16_t channel = 0, key = 0;
    double velocity = 0.0;
  };
  const Case cases[] = {
      {{0x93, 60, 127}, CLAP_EVENT_NOTE_ON, 3, 60, 1.0},
      {{0x90, 61, 0}, CLAP_EVENT_NOTE_OFF, 0, 61, 0.0},  // running-status style note off
      {{0x8F, 62, 64}, CLAP_EVENT_NOTE_OFF, 15, 62, 64 / 127.0},
      {{0xB0, 64, 127}, CLAP_EVENT_MIDI},
      {{0xE2, 0, 0x50}, CLAP_EVENT_MIDI},
      {{0xC5, 7}, CLAP_EVENT_MIDI},  // two bytes
      {{0xF8}, std::nullopt},        // clock
      {{0xF0, 0x7E, 0xF7}, std::nullopt},
      {{0x40, 0x40}, std::nullopt},  // no status byte
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const auto event = channel_message(c.bytes);
    // Both sides must agree before the event is read; an expected drop then has nothing more to
    // check.
    ASSERT_EQ(event.has_value(), c.type.has_value());
    if (!event) continue;
    EXPECT_EQ(event->header().type, *c.type);
    EXPECT_EQ(event->header().time, 0u);
    if (*c.type == CLAP_EVENT_MIDI) {
      const auto& m = event->as<clap_event_midi_t>();
      // A message of two bytes leaves the third at 0: 0xC5, 7 arrives as 0xC5, 7, 0.
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m.data[i], i < c.bytes.size() ? c.bytes[i] : 0);
    } else {
      const auto& n = event->as<clap_event_note_t>();
      EXPECT_EQ(n.channel, c.channel);
      EXPECT_EQ(n.key, c.key);
      EXPECT_DOUBLE_EQ(n.velocity, c.velocity);
      // MIDI tells notes apart by channel and key and has no note ids; -1 is CLAP's value for an
      // unspecified one.
      EXPECT_EQ(n.note_id, -1);
    }
  }
}

// Four pushes meet room for three: times 5, 9 and 9 stay, equal times included, and push() returns
// false for 12.
TEST(BlockEvents, KeepsOrderAndTimesAndDropsWhatDoesNotFit) {
  BlockEvents events(3);
  const AnyEvent note = *channel_message(std::vector<uint8_t>{0x90, 60, 100});
  for (uint32_t time : {5u, 9u, 9u, 12u}) {
    EXPECT_EQ(events.push(time, note), time != 12u) << time;
  }
  // Fetched once and used again after clear(), so it must show the list's present contents and not
  // a snapshot.
  const clap_input_events_t* list = events.clap();
  ASSERT_EQ(list->size(list), 3u);
  EXPECT_EQ(list->get(list, 0)->time, 5u);
  EXPECT_EQ(list->get(list, 2)->time, 9u);
  EXPECT_EQ(list->get(list, 3), nullptr);
  events.clear();
  EXPECT_EQ(list->size(list), 0u);
  EXPECT_TRUE(events.push(0, note)) << "room again after clear";
}

}  // namespace
