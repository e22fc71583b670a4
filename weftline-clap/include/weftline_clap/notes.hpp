// CLAP note and MIDI events to the engine's note events.
#pragma once

#include <optional>

#include "weftline_bridge/note.hpp"
#include "weftline_clap/abi.hpp"

namespace weftline_clap {

// None for events outside the core space, out-of-range ports/channels/keys and every non-note type.
std::optional<weftline_bridge::NoteEvent> to_note_event(const clap_event_header_t* event) noexcept;

}  // namespace weftline_clap
