// The built-in 3 x 5 pixel font: a few characters (digits, lower-case letters, + - . / :) drawn as
// filled squares, needing no font data. The compositor's badge uses it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "weftline_core/raster.hpp"

namespace weftline_core {

// Glyph index = character code - '+'; indices 0..79 cover '+' to 'z'.
inline constexpr char32_t PIXEL_FONT_FIRST = U'+';
inline constexpr std::size_t PIXEL_FONT_GLYPHS = 80;
inline constexpr int PIXEL_FONT_ROWS = 5;
// Every character's cell is 4 font pixels wide: 3 columns of glyph and one of spacing.
inline constexpr int PIXEL_FONT_CELL = 4;

// Five rows (top first) of one byte per glyph index: bit 4 is the left column, bit 2 the middle,
// bit 1 the right one.
extern const std::array<std::array<uint8_t, PIXEL_FONT_GLYPHS>, PIXEL_FONT_ROWS> PIXEL_FONT;

namespace text {

// Draws `text` (UTF-8) in the pixel font: (x, y) is the top-left corner of the first character and
// `px` the side of one font pixel, both in logical units mapped to `pixmap` by `transform`. Solid
// colour, source-over, no anti-aliasing. Upper-case letters use the lower-case glyphs; characters
// without a glyph are blank but still advance. Returns the logical x after the last cell, x + 4 px
// n.
float draw(Pixmap& pixmap, std::string_view text, const Colour& colour, const Transform& transform,
           float x, float y, float px);

// The number of characters (code points; each invalid UTF-8 byte counts as one).
std::size_t char_count(std::string_view text) noexcept;

}  // namespace text
}  // namespace weftline_core
