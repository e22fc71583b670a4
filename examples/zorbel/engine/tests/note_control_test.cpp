// Which voices a note owns: retriggering only the same note, note offs by id or channel, and the
// end of each note exactly once, with its own id, never the newer note's.
#include "zorbel_engine/poly_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorbel_engine {
namespace {

using weftline_bridge::NoteEnd;
using weftline_bridge::NoteEvent;
using weftline_bridge::NoteOff;
using weftline_bridge::NoteOn;

// The audio is thrown away; the call only lets the engine's time pass so that envelopes and note
// ends can progress.
void run(PolyEngine& e, size_t frames) {
  std::vector<float> l(frames), r(frames);
  const std::span<float> channels[2] = {l, r};
  e.process(channels);
}

std::vector<NoteEnd> ends(PolyEngine& e) {
  std::array<NoteEnd, 32> out;
  const uint32_t n = e.take_note_ends(out);
  return {out.begin(), out.begin() + n};
}

// Released voices that still sound are left out, so the count shows the effect of a note off
// without waiting for the release to finish.
int held(const PolyEngine& e) {
  int n = 0;
  for (int v = 0; v < VOICES; ++v) n += e.allocation().state(v) == VoiceState::Held;
  return n;
}

TEST(NoteControl, ANoteOwnsItsVoices) {
  struct Case {
    std::string name;
    std::vector<NoteEvent> notes;
    int held;                   // voices held afterwards
    std::vector<NoteEnd> ended;  // once everything has rung out
  };
  // A NoteEnd lists id, channel and key. A note started without an id ends with -1, as in the
  // first case, while the last case reports id 9 although its note off carried none.
  const std::vector<Case> cases = {
      {"the same key again retriggers, and the older note ends",
       {NoteOn{0, 60, 1.0f}, NoteOn{0, 60, 1.0f}}, 1, {{-1, 0, 60}}},
      {"another id on the same key is another note",
       {NoteOn{0, 60, 1.0f, 1}, NoteOn{0, 60, 1.0f, 2}}, 2, {}},
      {"another channel on the same key is another note",
       {NoteOn{0, 60, 1.0f}, NoteOn{1, 60, 1.0f}}, 2, {}},
      {"a note off by id releases that note only",
       {NoteOn{0, 60, 1.0f, 1}, NoteOn{0, 60, 1.0f, 2}, NoteOff{0, 60, 0.0f, 2}}, 1, {{2, 0, 60}}},
      {"a note off on another channel releases nothing",
       {NoteOn{3, 60, 1.0f}, NoteOff{4, 60, 0.0f}}, 1, {}},
      {"a MIDI note off releases the note its note on started",
       {NoteOn{3, 60, 1.0f, 9}, NoteOff{3, 60, 0.0f}}, 0, {{9, 3, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = PolyEngine::build(48000.0);
    for (const NoteEvent& n : c.notes) {
      e->note(n);
      run(*e, 64);
    }
    EXPECT_EQ(held(*e), c.held);
    // Three seconds outlast the release of these short notes. Held notes do not end in that time,
    // which is why cases with voices still held list only the released or replaced notes.
    run(*e, 48000 * 3);
    EXPECT_EQ(ends(*e), c.ended);
  }
}

TEST(NoteControl, AStackEndsOnceWithItsLastVoice) {
  auto e = PolyEngine::build(48000.0);
  // The row takes a choice index counted from zero, so 3 selects a width of four.
  e->set_param(row::WIDTH, 3.0f);  // four voices a note
  e->note(NoteOn{0, 60, 1.0f, 5});
  run(*e, 4800);
  e->note(NoteOff{0, 60, 0.0f, 5});
  run(*e, 48000 * 3);
  EXPECT_EQ(ends(*e), (std::vector<NoteEnd>{{5, 0, 60}}));
  // The stack has already reported its end, so more rendering must not bring up a second one from
  // its other voices.
  run(*e, 4800);
  EXPECT_TRUE(ends(*e).empty());
}

TEST(NoteControl, ResetEndsEverySoundingNote) {
  auto e = PolyEngine::build(48000.0);
  e->note(NoteOn{0, 60, 1.0f, 1});
  e->note(NoteOn{0, 64, 1.0f, 2});
  run(*e, 256);
  e->reset();
  // No block is processed after the reset, so the reset itself has to queue the ends. The vectors
  // are compared in order, the first note before the second.
  EXPECT_EQ(ends(*e), (std::vector<NoteEnd>{{1, 0, 60}, {2, 0, 64}}));
}

}  // namespace
}  // namespace zorbel_engine
