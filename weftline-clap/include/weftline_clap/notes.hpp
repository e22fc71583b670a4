// CLAP note and MIDI events to the engine's note events.
#pragma once

#include <optional>

#include "weftline_bridge/expression.hpp"
#include "weftline_bridge/note.hpp"
#include "weftline_clap/abi.hpp"

namespace weftline_clap {

// None for events outside the core space, out-of-range ports/channels/keys and every non-note type.
std::optional<weftline_bridge::NoteEvent> to_note_event(const clap_event_header_t* event) noexcept;

// A core-space note expression on port 0 (or any port) with a finite value.
std::optional<weftline_bridge::NoteExpression> to_expression(
    const clap_event_header_t* event) noexcept;

// Tells the host that a note's voices have all ended. audio thread
void push_note_end(const clap_output_events_t* out, const weftline_bridge::NoteEnd& end,
                   uint32_t time) noexcept;

}  // namespace weftline_clap
