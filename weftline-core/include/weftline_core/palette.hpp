// The fixed dark palette of the code-drawn widgets.
#pragma once

#include "weftline_core/raster.hpp"

namespace weftline_core::palette {

inline constexpr Colour TRACK = rgb8(70, 70, 74);
inline constexpr Colour ACCENT = rgb8(255, 154, 46);
inline constexpr Colour LIGHT = rgb8(236, 236, 236);
inline constexpr Colour CAP = rgb8(58, 58, 64);
// Opaque, so it replaces CAP rather than tinting it; its channels are 16 to 18 steps lighter.
inline constexpr Colour CAP_LIT = rgb8(74, 74, 82);
inline constexpr Colour TICK = rgb8(150, 150, 158);
inline constexpr Colour KNOB_BODY = rgb8(38, 38, 42);
inline constexpr Colour KNOB_BODY_LIT = rgb8(52, 52, 58);
inline constexpr Colour FIELD = rgb8(24, 24, 27);
inline constexpr Colour FIELD_LIT = rgb8(36, 36, 40);
// Alpha is passed already in 0..1, since rgb8 divides only the colour channels by 255.
inline constexpr Colour OUTLINE = rgb8(220, 220, 220, 0.353f);
inline constexpr Colour FIELD_TEXT = rgb8(237, 237, 237);
inline constexpr Colour LAMP_OFF = rgb8(70, 70, 76);
inline constexpr Colour LAMP_LIT = rgb8(88, 88, 96);
// Straight alpha: blended source-over on FIELD's red of 24, this gives 24 + 0.086 * 231, about 44.
inline constexpr Colour HOVER_WASH = rgb8(255, 255, 255, 0.086f);
// The same blend over 24 gives about 67, a stronger lift than HOVER_WASH.
inline constexpr Colour PRESS_WASH = rgb8(255, 255, 255, 0.188f);

}  // namespace weftline_core::palette
