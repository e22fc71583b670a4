// The pixel font's glyph rows, built at compile time from the drawn patterns below: '#' is a set
// font pixel, '.' a clear one, rows from top to bottom. Characters from '+' to 'z' that are not
// listed are blank.
#include <string_view>

#include "weftline_core/text.hpp"

namespace weftline_core {
namespace {

struct GlyphPattern {
  char ch;
  std::string_view rows;  // five groups of three columns, separated by spaces
};

constexpr GlyphPattern PATTERNS[] = {
    {'+', "... .#. ### .#. ..."}, {'-', "... ... ### ... ..."}, {'.', "... ... ... ... .#."},
    {'/', "..# ..# .#. #.. #.."}, {'0', "### #.# #.# #.# ###"}, {'1', ".#. ##. .#. .#. ###"},
    {'2', "### ..# ### #.. ###"}, {'3', "### ..# .## ..# ###"}, {'4', "#.# #.# ### ..# ..#"},
    {'5', "### #.. ### ..# ###"}, {'6', "### #.. ### #.# ###"}, {'7', "### ..# .#. .#. .#."},
    {'8', "### #.# ### #.# ###"}, {'9', "### #.# ### ..# ###"}, {':', "... .#. ... .#. ..."},
    {'a', ".#. #.# ### #.# #.#"}, {'b', "##. #.# ##. #.# ##."}, {'c', ".## #.. #.. #.. .##"},
    {'d', "##. #.# #.# #.# ##."}, {'e', "### #.. ##. #.. ###"}, {'f', "### #.. ##. #.. #.."},
    {'g', ".## #.. #.# #.# .##"}, {'h', "#.# #.# ### #.# #.#"}, {'i', "### .#. .#. .#. ###"},
    {'j', "..# ..# ..# #.# .#."}, {'k', "#.# #.# ##. #.# #.#"}, {'l', "#.. #.. #.. #.. ###"},
    {'m', "#.# ### ### #.# #.#"}, {'n', "##. #.# #.# #.# #.#"}, {'o', ".#. #.# #.# #.# .#."},
    {'p', "##. #.# ##. #.. #.."}, {'q', ".#. #.# #.# ##. .##"}, {'r', "##. #.# ##. #.# #.#"},
    {'s', ".## #.. .#. ..# ##."}, {'t', "### .#. .#. .#. .#."}, {'u', "#.# #.# #.# #.# ###"},
    {'v', "#.# #.# #.# #.# .#."}, {'w', "#.# #.# ### ### #.#"}, {'x', "#.# #.# .#. #.# #.#"},
    {'y', "#.# #.# .#. .#. .#."}, {'z', "### ..# .#. #.. ###"},
};

constexpr std::array<std::array<uint8_t, PIXEL_FONT_GLYPHS>, PIXEL_FONT_ROWS> build() {
  std::array<std::array<uint8_t, PIXEL_FONT_GLYPHS>, PIXEL_FONT_ROWS> rows{};
  for (const GlyphPattern& g : PATTERNS) {
    const std::size_t index = static_cast<std::size_t>(g.ch - static_cast<char>(PIXEL_FONT_FIRST));
    for (int r = 0; r < PIXEL_FONT_ROWS; ++r) {
      uint8_t bits = 0;
      for (int j = 0; j < 3; ++j) {
        if (g.rows[static_cast<std::size_t>(r * 4 + j)] == '#')
          bits |= static_cast<uint8_t>(4 >> j);
      }
      rows[static_cast<std::size_t>(r)][index] = bits;
    }
  }
  return rows;
}

}  // namespace

const std::array<std::array<uint8_t, PIXEL_FONT_GLYPHS>, PIXEL_FONT_ROWS> PIXEL_FONT = build();

}  // namespace weftline_core
