// CLAP note and MIDI events to the engine's note events.
#include "weftline_clap/notes.hpp"

#include <algorithm>
#include <cmath>

namespace weftline_clap {
namespace {

// Translates between CLAP's note events and the bridge's own. to_note_event covers notes and raw
// MIDI, to_expression covers note expressions, and push_note_end goes the other way to tell the
// host that a voice has finished. The two readers check event space, type and size before casting
// and answer nullopt for what they do not handle, so a caller can offer an event to one and then
// the other. NaN velocities become 0 and the rest are held to 0 to 1.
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
      // The size is checked before the cast, since a shorter event would be read past its end.
      if (event->size < sizeof(clap_event_note_t)) return std::nullopt;
      const auto* n = reinterpret_cast<const clap_event_note_t*>(event);
      // A negative port index is the CLAP wildcard; negative channels and keys are out of range.
      if (n->port_index > 0 || n->channel < 0 || n->channel > 15 || n->key < 0 || n->key > 127) {
        return std::nullopt;
      }
      const auto channel = static_cast<uint8_t>(n->channel);
      const auto key = static_cast<uint8_t>(n->key);
      // Any negative id means that the host gave none, so they are folded into the bridge's single
      // marker.
      const int32_t id = n->note_id < 0 ? weftline_bridge::NO_NOTE_ID : n->note_id;
      if (event->type == CLAP_EVENT_NOTE_ON) {
        return weftline_bridge::NoteOn{channel, key, unit_velocity(n->velocity), id};
      }
      if (event->type == CLAP_EVENT_NOTE_OFF) {
        return weftline_bridge::NoteOff{channel, key, unit_velocity(n->velocity), id};
      }
      // A choke reaches the engine as a note-off with velocity 0, so it cannot be told apart from
      // a soft release.
      return weftline_bridge::NoteOff{channel, key, 0.0f, id};
    }
    case CLAP_EVENT_MIDI: {
      if (event->size < sizeof(clap_event_midi_t)) return std::nullopt;
      const auto* m = reinterpret_cast<const clap_event_midi_t*>(event);
      // Stricter than for notes: a MIDI event has to name port 0, and the wildcard is not
      // accepted.
      if (m->port_index != 0) return std::nullopt;
      return weftline_bridge::from_midi(m->data[0], m->data[1], m->data[2]);
    }
    default:
      return std::nullopt;
  }
}

// Note id, channel and key are passed on as they come, so a -1 wildcard survives and one
// expression can address several notes. The value has to be finite but is not clamped here.
std::optional<weftline_bridge::NoteExpression> to_expression(
    const clap_event_header_t* event) noexcept {
  if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID ||
      event->type != CLAP_EVENT_NOTE_EXPRESSION || event->size < sizeof(clap_event_note_expression_t)) {
    return std::nullopt;
  }
  const auto* e = reinterpret_cast<const clap_event_note_expression_t*>(event);
  if (e->port_index > 0 || e->expression_id > CLAP_NOTE_EXPRESSION_PRESSURE ||
      !std::isfinite(e->value)) {
    return std::nullopt;
  }
  static_assert(static_cast<int>(weftline_bridge::Expression::Pressure) ==
                    CLAP_NOTE_EXPRESSION_PRESSURE,
                "the expressions keep CLAP's numbering");
  return weftline_bridge::NoteExpression{static_cast<weftline_bridge::Expression>(e->expression_id),
                                         {e->note_id, e->channel, e->key}, e->value};
}

// The note id, channel and key tell the host which voice ended, so it can drop that voice's
// modulation. The time is the caller's frame offset within the block, and a refused event is not
// sent again.
void push_note_end(const clap_output_events_t* out, const weftline_bridge::NoteEnd& end,
                   uint32_t time) noexcept {
  if (out == nullptr || out->try_push == nullptr) return;
  clap_event_note_t event{};
  event.header.size = sizeof(event);
  event.header.time = time;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_NOTE_END;
  event.header.flags = 0;
  event.note_id = end.note_id;
  event.port_index = 0;
  event.channel = end.channel;
  event.key = end.key;
  event.velocity = 0.0;
  (void)out->try_push(out, &event.header);
}

}  // namespace weftline_clap
