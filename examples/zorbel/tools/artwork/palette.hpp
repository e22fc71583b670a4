// The one palette and type scale of every picture: a graphite panel, warm off-white legends and
// the scope trace's deep red as the accent.
#pragma once

#include "canvas.hpp"

namespace artwork::palette {

// Panel
inline constexpr Colour BACKDROP = rgb8(22, 22, 24);   // around and between the panels
inline constexpr Colour PANEL_TOP = rgb8(58, 58, 63);  // panel gradient
inline constexpr Colour PANEL_BOTTOM = rgb8(44, 44, 48);
inline constexpr Colour HEADER = rgb8(30, 30, 33);        // band under the section titles
inline constexpr Colour GROOVE = rgb8(24, 24, 26);        // engraved lines
inline constexpr Colour GROOVE_LIGHT = rgb8(82, 82, 88);  // their lit lower edge
inline constexpr Colour AREA = rgb8(50, 50, 55);          // the effect page's field

// Type
inline constexpr Colour LEGEND = rgb8(230, 228, 222);    // control names
inline constexpr Colour POSITION = rgb8(196, 194, 188);  // choice labels beside positions
inline constexpr Colour TITLE = rgb8(238, 236, 230);     // section titles
inline constexpr Colour TICK = rgb8(150, 150, 158);
inline constexpr Colour TICK_MAJOR = rgb8(196, 196, 202);

// The accent: the scope trace's red, with a brighter core for lit lamps.
inline constexpr Colour ACCENT = rgb8(143, 20, 26);
inline constexpr Colour ACCENT_GLOW = rgb8(226, 58, 52);
inline constexpr Colour ACCENT_HOT = rgb8(255, 196, 170);

// Windows
inline constexpr Colour SCREEN = rgb8(14, 14, 16);
inline constexpr Colour FIELD = rgb8(24, 24, 27);
inline constexpr Colour GRATICULE = rgb8(255, 255, 255, 0.06f);

// Controls
inline constexpr Colour CAP_DARK = rgb8(20, 20, 22);
inline constexpr Colour CAP_MID = rgb8(40, 40, 44);
inline constexpr Colour CAP_LIGHT = rgb8(92, 92, 98);
inline constexpr Colour METAL_LIGHT = rgb8(226, 226, 230);
inline constexpr Colour METAL_MID = rgb8(150, 150, 156);
inline constexpr Colour METAL_DARK = rgb8(70, 70, 76);
inline constexpr Colour POINTER = rgb8(244, 242, 236);
inline constexpr Colour BUTTON_FACE_TOP = rgb8(74, 74, 80);
inline constexpr Colour BUTTON_FACE_BOTTOM = rgb8(52, 52, 57);
inline constexpr Colour LAMP_OFF = rgb8(62, 30, 32);

// Type scale (logical units)
inline constexpr double TITLE_SIZE = 7.6;
inline constexpr double TITLE_TRACKING = 1.1;
inline constexpr double LEGEND_SIZE = 7.9;
inline constexpr double POSITION_SIZE = 7.1;
inline constexpr double BUTTON_SIZE = 7.4;

inline TextStyle title() { return {TITLE_SIZE, TITLE, TITLE_TRACKING, true}; }
inline TextStyle legend() { return {LEGEND_SIZE, LEGEND, 0.0, false}; }
inline TextStyle position() { return {POSITION_SIZE, POSITION, 0.0, false}; }

}  // namespace artwork::palette
