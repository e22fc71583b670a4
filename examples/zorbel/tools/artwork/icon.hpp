// The application icon of the standalone: the synthesizer's knob on a piece of its panel.
#pragma once

#include "canvas.hpp"

namespace artwork {

// The icon's logical size (square): the knob fills most of it at every pixel size.
inline constexpr double ICON_UNITS = 36.0;

// Draws the icon into a canvas of ICON_UNITS square at any scale.
void draw_icon(Canvas& c);

}  // namespace artwork
