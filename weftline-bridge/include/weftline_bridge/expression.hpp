// Per-note control: expressions addressed to the voices of one note, per-voice parameter
// modulation, and the report that a note's voices have all ended.
#pragma once

#include <cstdint>

#include "weftline_bridge/note.hpp"

namespace weftline_bridge {

// Which voices an event reaches: the note with `note_id` when it has one, else every note whose
// channel and key match, -1 matching any.
struct NoteAddress {
  int32_t note_id = NO_NOTE_ID;
  int16_t channel = -1;
  int16_t key = -1;

  bool everywhere() const noexcept { return note_id < 0 && channel < 0 && key < 0; }
  bool operator==(const NoteAddress&) const = default;
};

// The expressions a host or an MPE controller moves per note, in their natural units.
enum class Expression : uint8_t {
  Volume,      // gain, 0..4, 1 neutral
  Pan,         // 0 left, 0.5 centre, 1 right
  Tuning,      // semitones, -120..120
  Vibrato,     // 0..1
  Expression,  // 0..1
  Brightness,  // 0..1, 0.5 neutral
  Pressure,    // 0..1
};
inline constexpr int EXPRESSION_COUNT = static_cast<int>(Expression::Pressure) + 1;

struct NoteExpression {
  Expression kind;
  NoteAddress to;
  double value;
  bool operator==(const NoteExpression&) const = default;
};

// An offset in a row's own units on top of its value, for the addressed voices or, addressed
// everywhere, for every voice without an offset of its own.
struct ParamMod {
  uint32_t row;
  NoteAddress to;
  double amount;
  bool operator==(const ParamMod&) const = default;
};

// The last voice a note started has fallen silent, been stolen or been taken by another note.
struct NoteEnd {
  int32_t note_id;
  int16_t channel;
  int16_t key;
  bool operator==(const NoteEnd&) const = default;
};

}  // namespace weftline_bridge
