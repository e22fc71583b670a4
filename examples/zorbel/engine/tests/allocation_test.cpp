// Voice allocation: stealing order, stack reuse, retriggers, solo/legato key following, the
// sustain pedal and reproducible random draws.
#include "zorbel_engine/allocation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zorbel_engine {
namespace {

// Feeds notes straight into the allocator and inspects its state and the voice table. Settings are
// passed with each note_on, so a test can change them between notes.
struct AllocationTest : ::testing::Test {
  Allocation alloc;
  VoiceTable table;
  StackSettings settings;

  void on(uint8_t key, double velocity = 1.0) { alloc.note_on(table, settings, key, velocity); }
  void off(uint8_t key) { alloc.note_off(table, key); }
  int count(VoiceState s) const {
    int n = 0;
    for (int v = 0; v < VOICES; ++v) n += alloc.state(v) == s;
    return n;
  }
  // Call this before the note under test, or a pulse left by an earlier note would be mistaken for
  // a new one.
  void clear_pulses() { table.retrigger.fill(false); }
};

// Keys 40 to 55 fill voices 0 to 15 in order, so key 41 is on voice 1 and key 43 on voice 3. Those
// indices are what the checks below rely on.
TEST_F(AllocationTest, SeventeenthNoteStealsTheOldestReleasedStackFirst) {
  for (uint8_t k = 0; k < 16; ++k) on(40 + k);
  off(43);
  off(41);  // released later but its stack is older
  // Released voices still count as sounding, so the two key-ups don't make room for another note.
  EXPECT_EQ(alloc.sounding(), 16);
  on(70);
  EXPECT_EQ(alloc.state(1), VoiceState::Stolen) << "oldest released stack (key 41)";
  EXPECT_EQ(alloc.state(3), VoiceState::Released);
  EXPECT_TRUE(table.voice[1].fading());
  EXPECT_FALSE(table.gate[1]);
  EXPECT_EQ(alloc.state(16), VoiceState::Held) << "the lowest free voice";
  EXPECT_EQ(alloc.key(16), 70);
  // Voice 1 left the count when it was stolen and voice 16 joined it.
  EXPECT_EQ(alloc.sounding(), 16);

  // With nothing released, the oldest held stack gives way.
  off(43);
  // Key 43 is still released from above, so key 71 takes voice 3 from it. Only key 72 has to take
  // a held stack.
  on(71);
  on(72);
  EXPECT_EQ(alloc.state(3), VoiceState::Stolen);
  EXPECT_EQ(alloc.state(0), VoiceState::Stolen) << "key 40 was the oldest held";
  EXPECT_EQ(alloc.key(17), 71);
  EXPECT_EQ(alloc.key(18), 72);
}

TEST_F(AllocationTest, WideStackReusesStolenVoicesInIndexOrderWithRetrigger) {
  settings.width = 16;
  on(60);
  EXPECT_EQ(alloc.sounding(), 16);
  for (int v = 0; v < 16; ++v) EXPECT_EQ(alloc.stack(v), 1u);
  clear_pulses();
  // The first stack has all 16 sounding voices, so this one must steal every one of them. It then
  // takes those same voices back rather than moving to the free ones above.
  on(64);
  // Stacks are numbered from 1 in the order they start, so 2 is the one for key 64.
  const Members m = alloc.members(2);
  ASSERT_EQ(m.count, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(m.voice[i], i);
    EXPECT_TRUE(table.retrigger[i]);
    EXPECT_FALSE(table.snap[i]) << "stolen voices keep their smoothers";
    EXPECT_FALSE(table.voice[i].fading()) << "the fade ends where it was";
  }
  for (int v = 16; v < VOICES; ++v) EXPECT_EQ(alloc.state(v), VoiceState::Free);
  // The gain is 1 / sqrt(16).
  EXPECT_DOUBLE_EQ(table.out_gain[0], 0.25);
}

TEST_F(AllocationTest, SameKeyTwiceRetriggersWithoutAllocating) {
  settings.width = 2;
  on(60, 0.5);
  clear_pulses();
  // Kept to show that a repeated key draws a new random value even though its voices stay the
  // same.
  const double random0 = table.sources[0][source::NOTE_RANDOM];
  on(60, 0.9);
  EXPECT_EQ(count(VoiceState::Held), 2);
  EXPECT_TRUE(table.retrigger[0]);
  EXPECT_TRUE(table.retrigger[1]);
  EXPECT_DOUBLE_EQ(table.sources[1][source::VELOCITY], 0.9);
  EXPECT_NE(table.sources[0][source::NOTE_RANDOM], random0);
  EXPECT_EQ(alloc.members(2).count, 0) << "no second stack";
}

TEST_F(AllocationTest, StackPositionsPhasesAndGains) {
  struct Case {
    Distribution dist;
    uint8_t width;
    double first, second;
  };
  // With four voices, Lin spaces them evenly: voice 1 sits at -1 + 2/3 = -1/3. Geo takes the
  // square root of that distance and keeps the sign, about -0.577. A single voice sits in the
  // centre.
  for (const Case c : {Case{Distribution::Lin, 4, -1.0, -1.0 / 3.0},
                       Case{Distribution::Geo, 4, -1.0, -std::sqrt(1.0 / 3.0)},
                       Case{Distribution::Lin, 1, 0.0, 0.0}}) {
    // Both the allocator and the table are renewed so that each case starts again on voice 0.
    alloc.reset();
    table = VoiceTable{};
    settings.width = c.width;
    settings.distribution = c.dist;
    on(60);
    EXPECT_DOUBLE_EQ(alloc.position(0), c.first);
    if (c.width > 1) {
      EXPECT_DOUBLE_EQ(alloc.position(1), c.second);
      EXPECT_DOUBLE_EQ(alloc.position(c.width - 1), 1.0);
      EXPECT_TRUE(table.start_phase[0].has_value());
      EXPECT_DOUBLE_EQ(table.voice[0].glide_scale(), 0.15);
    } else {
      EXPECT_FALSE(table.start_phase[0].has_value()) << "single voices keep their phase";
      EXPECT_DOUBLE_EQ(table.voice[0].glide_scale(), 1.0);
    }
    // Dividing by the square root of the width keeps the summed power level: four voices get 0.5
    // each, and 4 * 0.25 = 1.
    EXPECT_DOUBLE_EQ(table.out_gain[0], 1.0 / std::sqrt(double(c.width)));
    EXPECT_TRUE(table.snap[0]);
  }
  // Phase 0 starts every voice at phase 0.
  alloc.reset();
  table = VoiceTable{};
  settings.width = 3;
  settings.phase = 0.0;
  on(60);
  // An empty optional would not equal 0u, so this also proves that a start phase was set.
  EXPECT_EQ(table.start_phase[2], 0u);
}

TEST_F(AllocationTest, SoloLegatoFollowsHeldKeysWithoutRetrigger) {
  settings.solo = true;
  settings.legato = true;
  on(60);  // C
  EXPECT_TRUE(table.gate[0]);
  clear_pulses();
  on(64);  // E, C still held
  EXPECT_EQ(alloc.key(0), 64);
  EXPECT_FALSE(table.retrigger[0]);
  EXPECT_EQ(count(VoiceState::Held), 1);
  // Key 60 is still down, so the voice goes back to it instead of being released.
  off(64);
  EXPECT_EQ(alloc.key(0), 60);
  EXPECT_EQ(alloc.state(0), VoiceState::Held);
  EXPECT_FALSE(table.retrigger[0]);
  off(60);
  EXPECT_EQ(alloc.state(0), VoiceState::Released);
  EXPECT_FALSE(table.gate[0]);

  // Without legato the second key retriggers.
  settings.legato = false;
  on(60);
  // The first key's own pulse must go, so that a pulse seen below can only come from key 67.
  clear_pulses();
  on(67);
  EXPECT_TRUE(table.retrigger[0]);
}

TEST_F(AllocationTest, SoloReturnToReleasedStackRestartsIt) {
  settings.solo = true;
  on(60);
  off(60);
  clear_pulses();
  on(62);
  EXPECT_EQ(alloc.state(0), VoiceState::Held);
  EXPECT_EQ(alloc.key(0), 62);
  // The gate was low, so the new note restarts the envelope through a rising gate and needs no
  // retrigger pulse.
  EXPECT_FALSE(table.retrigger[0]);
  EXPECT_TRUE(table.voice[0].gate_rise()) << "a released member restarts its envelope";
  EXPECT_EQ(count(VoiceState::Held), 1);
}

TEST_F(AllocationTest, PedalHoldsVoicesInPolyAndSolo) {
  for (const bool solo : {false, true}) {
    alloc.reset();
    table = VoiceTable{};
    settings.solo = solo;
    alloc.set_pedal(table, true);
    on(60);
    if (!solo) on(64);
    off(60);
    // In the solo pass key 64 was never pressed, so this key-up must change nothing.
    off(64);
    EXPECT_EQ(count(VoiceState::Released), 0) << "solo " << solo;
    EXPECT_GT(count(VoiceState::Held), 0);
    alloc.set_pedal(table, false);
    EXPECT_EQ(count(VoiceState::Held), 0) << "solo " << solo;
  }
  // A key pressed again while the pedal is down is no longer sustained.
  alloc.reset();
  table = VoiceTable{};
  settings.solo = false;
  alloc.set_pedal(table, true);
  on(60);
  off(60);
  // Takes key 60 off the pedal's list without a new note_on, so lifting the pedal no longer
  // releases its voice.
  alloc.clear_sustained(60);
  alloc.set_pedal(table, false);
  EXPECT_EQ(alloc.state(0), VoiceState::Held);
}

TEST_F(AllocationTest, ResetReplaysTheSameRandomDraws) {
  settings.width = 4;
  settings.distribution = Distribution::Rnd;
  auto run = [&] {
    alloc.reset();
    table = VoiceTable{};
    on(60, 0.5);
    on(67, 0.7);
    // Two keys of four voices each fill eight voices, with three values recorded for each.
    std::array<double, 24> seen{};
    for (int v = 0; v < 8; ++v) {
      seen[v] = table.sources[v][source::NOTE_RANDOM];
      // Adding a fresh draw makes the comparison cover later sample-and-hold draws as well as the
      // value set at note start.
      seen[8 + v] = table.sources[v][source::SAMPLE_HOLD] + alloc.draw_sample_hold(v);
      seen[16 + v] = alloc.position(v) + double(table.start_phase[v].value_or(7));
    }
    return seen;
  };
  const auto first = run();
  EXPECT_EQ(first, run());
  // Without this, a generator stuck on one value would pass the equality check.
  EXPECT_NE(first[0], first[1]);
}

TEST_F(AllocationTest, SilentVoicesAreFreedOnlyWhenTheirBankIsIdleAndNotFading) {
  on(60);
  off(60);
  // The idle flag is set by hand both ways, since no audio runs here to change it. The voice is
  // already released, so the flag alone decides the two outcomes.
  table.voice[0].set_bank_idle(false);
  alloc.free_silent(table);
  EXPECT_EQ(alloc.state(0), VoiceState::Released) << "still sounding in a running bank";
  table.voice[0].set_bank_idle(true);
  alloc.free_silent(table);
  EXPECT_EQ(alloc.state(0), VoiceState::Free);
}

}  // namespace
}  // namespace zorbel_engine
