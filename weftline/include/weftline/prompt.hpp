// Prompts: a text field opened as a panel of its own over the thing it names, e.g. an entry of the
// preset browser being renamed in place.
#pragma once

#include <memory>
#include <string_view>

#include "weftline/textfield.hpp"

namespace weftline::prompt {

// The smallest prompt: room for a few characters and the field's frame.
inline constexpr float MIN_WIDTH = 60.0f;
inline constexpr float MIN_HEIGHT = 20.0f;

// A field over `anchor`, at least MIN_WIDTH x MIN_HEIGHT, centred on it and kept inside the editor
// area, holding `text` all selected. Enter hands the text to `on_enter`; Escape (the view's) or a
// press outside cancels.
std::unique_ptr<TextField> over(const weftline_core::Rect& anchor, std::string_view text,
                                float area_width, float area_height, TextField::OnEnter on_enter);

}  // namespace weftline::prompt
