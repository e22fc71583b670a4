// Placing a prompt over what it names.
#include "weftline/prompt.hpp"

#include <algorithm>
#include <utility>

#include "weftline/panel_drawing.hpp"

namespace weftline::prompt {

// Builds a text field centred over the anchor, at least MIN_WIDTH by MIN_HEIGHT: a smaller anchor
// is enlarged in the short direction only, and the area's size is passed on for the placing.
std::unique_ptr<TextField> over(const weftline_core::Rect& anchor, std::string_view text,
                                float area_width, float area_height, TextField::OnEnter on_enter) {
  const float w = std::max(anchor.w, MIN_WIDTH);
  const float h = std::max(anchor.h, MIN_HEIGHT);
  return std::make_unique<TextField>(centred_over(anchor, w, h, area_width, area_height), text,
                                     std::move(on_enter));
}

}  // namespace weftline::prompt
