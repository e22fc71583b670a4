// The Save As dialog for the current preset: a name and a folder of the user store, a confirmation
// before replacing a preset, and a "Saved" message in the program field.
#pragma once

#include "weftline/editor.hpp"
#include "weftline/panel.hpp"
#include "weftline_core/geom.hpp"

namespace weftline {

inline constexpr float SAVE_AS_WIDTH = 280.0f;
inline constexpr float SAVE_AS_HEIGHT = 130.0f;
inline constexpr float REPLACE_WIDTH = 260.0f;
inline constexpr float REPLACE_HEIGHT = 74.0f;

// The dialog centred over `anchor` in an area of the given size. Its name starts as the current
// preset's (or "New Preset"); its folder is the current user preset's, or after a Random patch the
// folder named like the patch's category (offered even before it exists). Nothing when the editor
// keeps no user presets.
PanelPtr save_as_dialog(const EditorState& state, const weftline_core::Rect& anchor,
                        float area_width, float area_height);

}  // namespace weftline
