// The one note/MIDI event type an engine receives, whatever the host delivered.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace weftline_bridge {

// A note's host-given id, or NO_NOTE_ID when it has none (MIDI notes never do).
inline constexpr int32_t NO_NOTE_ID = -1;

struct NoteOn {
  uint8_t channel;
  uint8_t key;
  float velocity;  // 0..1
  int32_t note_id = NO_NOTE_ID;
  bool operator==(const NoteOn&) const = default;
};

struct NoteOff {
  uint8_t channel;
  uint8_t key;
  float velocity;  // release velocity, 0..1
  int32_t note_id = NO_NOTE_ID;
  bool operator==(const NoteOff&) const = default;
};

struct PitchBend {
  uint8_t channel;
  uint16_t raw;  // 0..16383, centre 8192
  float bend;    // -1..+1
  bool operator==(const PitchBend&) const = default;
};

// Any other channel message, bytes as received.
struct Midi {
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  bool operator==(const Midi&) const = default;
};

using NoteEvent = std::variant<NoteOn, NoteOff, PitchBend, Midi>;

// Decodes one MIDI 1.0 channel message; none when the status byte has no status bit.
std::optional<NoteEvent> from_midi(uint8_t status, uint8_t data1, uint8_t data2) noexcept;

}  // namespace weftline_bridge
