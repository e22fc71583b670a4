// The modulation-matrix panel: a table of the eight matrix slots that the matrix button opens over
// the faceplate. Choices a slot could not use are shown dimmed; rows whose slot is out of scope
// too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "weftline/editor.hpp"
#include "weftline/table.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_model/model.hpp"
#include "zorbel_engine/matrix.hpp"

namespace zorbel {

inline constexpr float MATRIX_PANEL_WIDTH = 626.0f;
inline constexpr float MATRIX_PANEL_HEIGHT = 182.0f;
// Centred across the faceplate, its bottom 4 units above the matrix button.
weftline_core::Rect matrix_panel_rect();

// Slot `slot` as the engine reads it from the parameters.
zorbel_engine::Slot matrix_slot(const weftline_model::Model& model, uint32_t slot);
// Whether choice `choice` of the matrix parameter `param` would make the slot route nothing: a
// source its destination does not take, a destination that puts the slot out of scope, a second
// ("Scale By") source the destination does not take.
bool matrix_choice_ruled_out(const weftline_model::Model& model, uint32_t param,
                             std::size_t choice);

// The panel, with its values read at the view's first update (the factory runs while the view
// holds the editor state).
std::unique_ptr<weftline::Table> matrix_panel();

}  // namespace zorbel
