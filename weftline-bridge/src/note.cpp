// MIDI 1.0 channel messages to note events.
#include "weftline_bridge/note.hpp"

namespace weftline_bridge {

// Turns one MIDI message into a typed event: notes and bends use data masked to seven bits, other
// statuses pass on with their raw bytes, and a first byte without its high bit gives nothing.
std::optional<NoteEvent> from_midi(uint8_t status, uint8_t data1, uint8_t data2) noexcept {
  if ((status & 0x80) == 0) return std::nullopt;
  const uint8_t kind = status & 0xF0;
  const uint8_t channel = status & 0x0F;
  const uint8_t a = data1 & 0x7F;
  const uint8_t b = data2 & 0x7F;
  switch (kind) {
    case 0x80:
      return NoteOff{channel, a, static_cast<float>(b) / 127.0f};
    case 0x90:
      // By MIDI convention a note-on with velocity 0 is a release.
      if (b > 0) return NoteOn{channel, a, static_cast<float>(b) / 127.0f};
      return NoteOff{channel, a, 0.0f};
    case 0xE0: {
      // The first data byte is the low half: a = 0 and b = 64 give 8192, so x is 0.
      const uint16_t raw = static_cast<uint16_t>(b * 128 + a);
      const int x = static_cast<int>(raw) - 8192;
      // Asymmetric scale so that both ends reach exactly -1 and +1.
      const float bend = raw >= 8192 ? static_cast<float>(x) / 8191.0f : static_cast<float>(x) / 8192.0f;
      return PitchBend{channel, raw, bend};
    }
    default:
      return Midi{status, data1, data2};
  }
}

}  // namespace weftline_bridge
