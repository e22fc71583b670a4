// The pixel font: glyph shapes, cell spacing, case folding, blanks, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "picture_fixture.hpp"
#include "weftline_core/text.hpp"

namespace {

using picture_fixture::filled;
using weftline_core::Colour;
using weftline_core::Pixmap;
using weftline_core::Transform;
namespace text = weftline_core::text;

constexpr Colour WHITE{1, 1, 1, 1};
constexpr uint32_t LIT = 0xffffffffu;

// The 3 x 5 pattern of character cell `i` read back from a drawing at px 1.5 and scale 2 (three
// device pixels per font pixel), as "#" and "." rows separated by spaces.
std::string cell(const Pixmap& p, int i) {
  std::string rows;
  for (int r = 0; r < 5; ++r) {
    if (r > 0) rows += ' ';
    for (int j = 0; j < 3; ++j) rows += p.at(12 * i + 3 * j + 1, 3 * r + 1) == LIT ? '#' : '.';
  }
  return rows;
}

Pixmap drawn(std::string_view s, float* end = nullptr) {
  Pixmap p(200, 20);
  const float x = text::draw(p, s, WHITE, Transform::scale(2), 0, 0, 1.5f);
  if (end) *end = x;
  return p;
}

TEST(PixelFont, GlyphsSitInCellsFourFontPixelsApart) {
  float end = 0;
  const Pixmap p = drawn("v1.2", &end);
  EXPECT_EQ(cell(p, 0), "#.# #.# #.# #.# .#.");
  EXPECT_EQ(cell(p, 1), ".#. ##. .#. .#. ###");
  EXPECT_EQ(cell(p, 2), "... ... ... ... .#.");
  EXPECT_EQ(cell(p, 3), "### ..# ### #.. ###");
  EXPECT_FLOAT_EQ(end, 24.0f);  // four cells of 6 units
  // The last lit column ends at (4n - 1) px = 22.5 units: device pixel 44 is lit, 45 is not.
  EXPECT_EQ(p.at(44, 1), LIT);
  for (int y = 0; y < 20; ++y) {
    for (int x = 45; x < 200; ++x) ASSERT_EQ(p.at(x, y), 0u) << x << "," << y;
  }
}

TEST(PixelFont, SomeGlyphsExactly) {
  const Pixmap p = drawn("+/:qzw0");
  EXPECT_EQ(cell(p, 0), "... .#. ### .#. ...");
  EXPECT_EQ(cell(p, 1), "..# ..# .#. #.. #..");
  EXPECT_EQ(cell(p, 2), "... .#. ... .#. ...");
  EXPECT_EQ(cell(p, 3), ".#. #.# #.# ##. .##");
  EXPECT_EQ(cell(p, 4), "### ..# .#. #.. ###");
  EXPECT_EQ(cell(p, 5), "#.# #.# ### ### #.#");
  EXPECT_EQ(cell(p, 6), "### #.# #.# #.# ###");
}

TEST(PixelFont, UpperCaseDrawsTheLowerCaseGlyphs) {
  const Pixmap upper = drawn("ABCXYZ");
  const Pixmap lower = drawn("abcxyz");
  EXPECT_TRUE(picture_fixture::difference(upper, lower).empty());
  EXPECT_EQ(cell(upper, 0), ".#. #.# ### #.# #.#");
}

TEST(PixelFont, CharactersWithoutGlyphsAreBlankButAdvance) {
  // Space, '*' just below '+', '{' just above 'z', '@' and '[' between the listed ranges, a
  // two-byte character, and an invalid byte: each is one blank cell.
  const std::string blanks = " *{@[\xc3\xa9\xff";
  float end = 0;
  const Pixmap p = drawn(blanks, &end);
  EXPECT_FLOAT_EQ(end, 6.0f * 7);
  for (uint32_t v : p.pixels()) ASSERT_EQ(v, 0u);
  EXPECT_EQ(text::char_count(blanks), 7u);
  // A cut sequence keeps a cell for each byte that arrived.
  EXPECT_EQ(text::char_count("\xe2\x80z"), 3u);
  // A blank advances the next glyph by one cell.
  const Pixmap spaced = drawn(" 1");
  EXPECT_EQ(cell(spaced, 1), ".#. ##. .#. .#. ###");
}

TEST(PixelFont, DrawsSolidColourSourceOverWithoutAntiAliasing) {
  Pixmap p = filled(40, 20, weftline_core::pixel(0, 0, 128, 255));
  // Half-transparent red at a fractional position and size: every pixel is either untouched or
  // the exact source-over blend, never a partial coverage.
  text::draw(p, "8", {1, 0, 0, 0.5f}, Transform::translate(0.3, 0.7), 2.2f, 1.1f, 2.7f);
  const uint32_t blend = p.at(4, 3);
  EXPECT_NE(blend, weftline_core::pixel(0, 0, 128, 255));
  for (uint32_t v : p.pixels()) {
    ASSERT_TRUE(v == weftline_core::pixel(0, 0, 128, 255) || v == blend) << std::hex << v;
  }
  EXPECT_NEAR(int(weftline_core::pixel_red(blend)), 128, 1);
  EXPECT_NEAR(int(weftline_core::pixel_blue(blend)), 64, 1);
}

TEST(PixelFont, BadInputDrawsWhatItCan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y, px;
  };
  for (const Case& c : {Case{nan, 0, 1}, Case{0, nan, 1}, Case{0, 0, nan}, Case{0, 0, inf},
                        Case{0, 0, -2}, Case{0, 0, 0}, Case{-1e30f, 5, 1}, Case{1e30f, 1e30f, 1},
                        Case{-3, -3, 1e9f}, Case{0, 0, 1e-9f}}) {
    Pixmap p(16, 8);
    text::draw(p, std::string(2000, '8'), WHITE, Transform::identity(), c.x, c.y, c.px);
    EXPECT_EQ(p.width(), 16);
  }
  // A huge glyph covers the whole small pixmap and nothing else.
  Pixmap big(16, 8);
  text::draw(big, "8", WHITE, Transform::identity(), -3, -3, 1e6f);
  EXPECT_EQ(big.at(15, 7), LIT);
}

TEST(PixelFont, TableHasBitsOnlyInThreeColumns) {
  for (const auto& row : weftline_core::PIXEL_FONT) {
    for (uint8_t bits : row) EXPECT_EQ(bits & ~7u, 0u);
  }
  // '+' - 43 = 0 and 'z' - 43 = 79 are the first and last glyphs.
  EXPECT_EQ(weftline_core::PIXEL_FONT[2][0], 7);
  EXPECT_EQ(weftline_core::PIXEL_FONT[0]['z' - '+'], 7);
}

}  // namespace
