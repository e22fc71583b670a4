// CLAP note and MIDI events to the engine's note events.
#include "weftline_clap/notes.hpp"

#include <algorithm>
#include <cmath>

namespace weftline_clap {
namespace {

float unit_velocity(double v) noexcept {
  if (std::isnan(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

std::optional<weftline_bridge::NoteEvent> to_note_event(const clap_event_header_t* event) noexcept {
  if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID) return std::nullopt;
  switch (event->type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE: {
      if (event->size < sizeof(clap_event_note_t)) return std::nullopt;
      const auto* n = reinterpret_cast<const clap_event_note_t*>(event);
      // A negative port index is the CLAP wildcard; negative channels and keys are out of range.
      if (n->port_index > 0 || n->channel < 0 || n->channel > 15 || n->key < 0 || n->key > 127) {
        return std::nullopt;
      }
      const auto channel = static_cast<uint8_t>(n->channel);
      const auto key = static_cast<uint8_t>(n->key);
      if (event->type == CLAP_EVENT_NOTE_ON) {
        return weftline_bridge::NoteOn{channel, key, unit_velocity(n->velocity)};
      }
      if (event->type == CLAP_EVENT_NOTE_OFF) {
        return weftline_bridge::NoteOff{channel, key, unit_velocity(n->velocity)};
      }
      return weftline_bridge::NoteOff{channel, key, 0.0f};
    }
    case CLAP_EVENT_MIDI: {
      if (event->size < sizeof(clap_event_midi_t)) return std::nullopt;
      const auto* m = reinterpret_cast<const clap_event_midi_t*>(event);
      if (m->port_index != 0) return std::nullopt;
      return weftline_bridge::from_midi(m->data[0], m->data[1], m->data[2]);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace weftline_clap
