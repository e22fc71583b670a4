// The state chunk between an editor state and the host: what a save writes and what a load
// changes, the same for every plug-in format.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_shell/param_ids.hpp"
#include "weftline_shell/state.hpp"

namespace weftline_shell {

// A project's chunk holds the shown pages and the zoom; a sound's (a preset, a duplicate) leaves
// both out (the zoom as NaN, which a load takes for no zoom), so loading it leaves the receiving
// editor as it is. The caller pumps the editor state first.
std::vector<uint8_t> save_chunk(const weftline::EditorState& state, ParamTable table, float zoom,
                                bool with_view);

struct Restored {
  bool changed = false;      // some value differs from before: the host should rescan
  bool wants_flush = false;  // the editor sent something the host has not collected yet
};

// Takes the host values still waiting, replaces every value as one host change (clearing undo),
// restores the UI pairs and plays the tuning they carry (none clears it). A tuning that cannot be
// read refuses the whole chunk before anything changes. The zoom is the shell's to apply.
weftline_model::Result<Restored> restore_chunk(weftline::EditorState& state, DecodedState loaded);

}  // namespace weftline_shell
