// The MPE translator: zones from the configuration message, bend ranges from RPN 0, member and
// manager channels, and plain MIDI while no zone is open.
#include "weftline_bridge/mpe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter.hpp"

namespace weftline_bridge {
namespace {

// A raw three-byte MIDI message. Two-byte messages such as channel pressure (0xD0) fill data2 with
// 0, so one feed signature serves them all.
struct Bytes {
  uint8_t status, data1, data2;
};

// Registered parameter `lsb` (MSB 0) set to `msb` + `cents` on `channel`.
std::vector<Bytes> rpn(uint8_t channel, uint8_t lsb, uint8_t msb, int cents = -1) {
  // The channel is zero-based and sits in the low four bits, so channel 3 gives status 0xB3.
  const auto cc = static_cast<uint8_t>(0xB0 | channel);
  // Controllers 101 and 100 select the parameter and must come before controller 6, which writes
  // its value; in another order the value would go to whatever was selected earlier.
  std::vector<Bytes> m = {{cc, 101, 0}, {cc, 100, lsb}, {cc, 6, msb}};
  // The default of -1 leaves controller 38 out entirely, which differs from sending 0 cents.
  if (cents >= 0) m.push_back({cc, 38, static_cast<uint8_t>(cents)});
  return m;
}
// Registered parameter 6 is the MPE configuration message: its value is the member count, and 0
// closes the zone.
std::vector<Bytes> zone(uint8_t manager, uint8_t members) { return rpn(manager, 6, members); }
// Splits the 14-bit value low seven bits first: 16383 becomes 127, 127, and the centre 8192
// becomes 0, 64.
Bytes bend(uint8_t channel, uint16_t raw) {
  return {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(raw & 0x7F),
          static_cast<uint8_t>(raw >> 7)};
}

// Builds an expectation without a note id; a key of -1 addresses the whole channel rather than one
// note.
NoteExpression expr(Expression kind, int16_t channel, int16_t key, double value) {
  return {kind, {NO_NOTE_ID, channel, key}, value};
}

struct Case {
  std::string name;
  std::vector<std::vector<Bytes>> setup;
  Bytes message;
  std::vector<MpeMessage> expected;
};

std::vector<Bytes> join(const std::vector<std::vector<Bytes>>& parts) {
  std::vector<Bytes> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Only the last message of a case is judged. Channels are zero-based: an upper zone of 4 has
// members 11 to 14, so 11 bends by expression while 10 stays plain. A range of 12 semitones and 50
// cents gives 12.5 at full bend.
TEST(MpeInput, TurnsMessagesIntoNotesAndExpressions) {
  const Bytes note_on_ch2{0x91, 60, 100};
  const std::vector<Case> cases = {
      {"plain MIDI passes through", {}, bend(1, 16383), {NoteEvent{PitchBend{1, 16383, 1.0f}}}},
      {"member bend is that channel's tuning", {zone(0, 15)}, bend(1, 16383),
       {expr(Expression::Tuning, 1, -1, 48.0)}},
      {"member bend down", {zone(0, 15)}, bend(3, 0), {expr(Expression::Tuning, 3, -1, -48.0)}},
      {"manager bend acts on every voice", {zone(0, 15)}, bend(0, 16383),
       {NoteEvent{PitchBend{0, 16383, 1.0f}}}},
      {"a channel outside the zone is plain", {zone(0, 3)}, bend(4, 16383),
       {NoteEvent{PitchBend{4, 16383, 1.0f}}}},
      {"RPN 0 on a member sets its zone's range", {zone(0, 15), rpn(1, 0, 12)}, bend(2, 16383),
       {expr(Expression::Tuning, 2, -1, 12.0)}},
      {"RPN 0 cents", {zone(0, 15), rpn(5, 0, 12, 50)}, bend(5, 16383),
       {expr(Expression::Tuning, 5, -1, 12.5)}},
      {"a new configuration restores the range", {zone(0, 15), rpn(1, 0, 12), zone(0, 15)},
       bend(1, 16383), {expr(Expression::Tuning, 1, -1, 48.0)}},
      {"upper zone members count down from 14", {zone(15, 4)}, bend(11, 16383),
       {expr(Expression::Tuning, 11, -1, 48.0)}},
      {"below the upper zone is plain", {zone(15, 4)}, bend(10, 16383),
       {NoteEvent{PitchBend{10, 16383, 1.0f}}}},
      {"a configuration on a member channel is no configuration", {rpn(3, 6, 15)},
       bend(3, 16383), {NoteEvent{PitchBend{3, 16383, 1.0f}}}},
      {"no members close the zone", {zone(0, 15), zone(0, 0)}, bend(1, 16383),
       {NoteEvent{PitchBend{1, 16383, 1.0f}}}},
      {"member pressure", {zone(0, 15)}, {0xD2, 127, 0},
       {expr(Expression::Pressure, 2, -1, 1.0)}},
      {"manager pressure passes through", {zone(0, 15)}, {0xD0, 64, 0},
       {NoteEvent{Midi{0xD0, 64, 0}}}},
      {"member CC74 is brightness", {zone(0, 15)}, {0xB1, 74, 127},
       {expr(Expression::Brightness, 1, -1, 1.0)}},
      {"manager CC74 reaches every note", {zone(0, 15)}, {0xB0, 74, 0},
       {NoteExpression{Expression::Brightness, {}, 0.0}}},
      {"CC74 in plain MIDI passes through", {}, {0xB1, 74, 10}, {NoteEvent{Midi{0xB1, 74, 10}}}},
      {"a note takes up its channel's bend", {zone(0, 15), {bend(1, 0)}}, note_on_ch2,
       {NoteEvent{NoteOn{1, 60, 100 / 127.0f}}, expr(Expression::Tuning, 1, 60, -48.0)}},
      {"a member's other controllers pass through", {zone(0, 15)}, {0xB1, 64, 127},
       {NoteEvent{Midi{0xB1, 64, 127}}}},
  };
  // A new translator per case keeps zones and bend ranges from leaking into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MpeInput mpe;
    for (const Bytes& b : join(c.setup)) mpe.feed(b.status, b.data1, b.data2);
    const MpeOutput out = mpe.feed(c.message.status, c.message.data1, c.message.data2);
    // The count must be fatal on mismatch, since the loop below indexes expected by out.count.
    ASSERT_EQ(out.count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < out.count; ++i) EXPECT_EQ(out.item[i], c.expected[i]) << "item " << i;
  }
}

// Sixteen channels less two managers leave 14 for members, so an upper zone of 4 cuts a lower zone
// of 15 to 10. A lower zone of 15 reaches channel 15, the upper manager, and so leaves no upper
// zone.
TEST(MpeInput, ZonesShareTheChannels) {
  struct ZoneCase {
    std::string name;
    std::vector<std::vector<Bytes>> messages;
    uint8_t lower, upper;
  };
  const std::vector<ZoneCase> cases = {
      {"lower alone", {zone(0, 7)}, 7, 0},
      {"both", {zone(0, 7), zone(15, 7)}, 7, 7},
      {"an upper zone shrinks the lower", {zone(0, 15), zone(15, 4)}, 10, 4},
      {"a full lower zone removes the upper", {zone(15, 4), zone(0, 15)}, 15, 0},
      {"more than fifteen counts as fifteen", {zone(0, 100)}, 15, 0},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    MpeInput mpe;
    for (const Bytes& b : join(c.messages)) mpe.feed(b.status, b.data1, b.data2);
    EXPECT_EQ(mpe.lower_members(), c.lower);
    EXPECT_EQ(mpe.upper_members(), c.upper);
  }
  // Seven members each split the channels exactly: 1 to 7 belong to the lower zone and 8 to 14 to
  // the upper, so 7 and 8 are neighbours across the border.
  MpeInput both;
  for (const Bytes& b : join({zone(0, 7), zone(15, 7)})) both.feed(b.status, b.data1, b.data2);
  EXPECT_EQ(both.role(0), MpeInput::Role::LowerManager);
  EXPECT_EQ(both.role(7), MpeInput::Role::Member);
  EXPECT_EQ(both.role(8), MpeInput::Role::Member);
  EXPECT_EQ(both.role(15), MpeInput::Role::UpperManager);
  EXPECT_EQ(both.bend_range(0), MpeInput::MANAGER_BEND_RANGE);
  EXPECT_EQ(both.bend_range(8), MpeInput::MEMBER_BEND_RANGE);
}

TEST(MpeInput, NeverAllocates) {
  MpeInput mpe;
  // Built before counting starts, because the vector itself allocates.
  const std::vector<Bytes> open = zone(0, 15);
  const std::size_t n = alloc_counter::allocations_during([&] {
    for (const Bytes& b : open) mpe.feed(b.status, b.data1, b.data2);
    // Masking with 15 visits every channel eight times, the manager on channel 0 included, with
    // notes, bends and CC74.
    for (int i = 0; i < 128; ++i) {
      mpe.feed(static_cast<uint8_t>(0x90 | (i & 15)), static_cast<uint8_t>(i), 100);
      mpe.feed(static_cast<uint8_t>(0xE0 | (i & 15)), 0, static_cast<uint8_t>(i));
      mpe.feed(static_cast<uint8_t>(0xB0 | (i & 15)), 74, static_cast<uint8_t>(i));
    }
  });
  EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace weftline_bridge
