// The embedded face through FreeType: metrics, glyph indices, kerning and unhinted bitmaps.
#include "weftline_text/face.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "weftline_text/jost_medium.hpp"

namespace {

using weftline_text::Face;
using weftline_text::JOST_MEDIUM;

TEST(Face, JostMediumMetrics) {
  const Face face(JOST_MEDIUM, 0);
  EXPECT_EQ(face.units_per_em(), 1000);
  const auto m = face.line_metrics(10.0f);
  EXPECT_FLOAT_EQ(m.ascent, 10.7f);
  EXPECT_FLOAT_EQ(m.descent, -3.75f);
  // A line centred in a box: baseline at top + h/2 + (ascent + descent)/2.
  EXPECT_FLOAT_EQ(face.line_metrics(20.0f).ascent, 21.4f);
}

TEST(Face, GlyphIndicesAndMissingCharacters) {
  const Face face(JOST_MEDIUM, 7);
  EXPECT_EQ(face.id(), 7u);
  EXPECT_NE(face.glyph_index(U'A'), 0u);
  EXPECT_NE(face.glyph_index(U'A'), face.glyph_index(U'B'));
  EXPECT_NE(face.glyph_index(U'\u00e9'), 0u);
  EXPECT_EQ(face.glyph_index(U'\u4e00'), 0u);  // no CJK in the face
  EXPECT_EQ(face.glyph_index(U'\uFFFD'), 0u);
}

TEST(Face, NoKernTableMeansNoKerning) {
  const Face face(JOST_MEDIUM, 0);
  EXPECT_FALSE(face.has_kerning());
  EXPECT_EQ(face.kerning(face.glyph_index(U'A'), face.glyph_index(U'V')), 0);
  EXPECT_EQ(face.kerning(face.glyph_index(U'T'), face.glyph_index(U'o')), 0);
}

TEST(Face, RasterisesUnhintedAtFractionalSizes) {
  const Face face(JOST_MEDIUM, 0);
  const uint32_t h = face.glyph_index(U'H');
  const auto at_16_5 = face.rasterise(h, 16.5f);
  const auto at_17 = face.rasterise(h, 17.0f);
  // Advances scale linearly with the size: no rounding to whole pixels.
  EXPECT_NEAR(at_16_5.advance_width / at_17.advance_width, 16.5 / 17.0, 1e-6);
  EXPECT_NE(at_16_5.advance_width, std::round(at_16_5.advance_width));
  ASSERT_GT(at_16_5.width, 0);
  ASSERT_EQ(at_16_5.coverage.size(), std::size_t(at_16_5.width) * at_16_5.height);
  // H stands on the baseline: its bottom row is at most a row of anti-aliasing below it.
  EXPECT_GE(at_16_5.ymin, -1);
  EXPECT_LE(at_16_5.ymin, 0);
  // Unhinted stems keep fractional edges: some coverage is partial.
  bool partial = false;
  for (uint8_t c : at_16_5.coverage) partial |= c > 0 && c < 255;
  EXPECT_TRUE(partial);
}

TEST(Face, SpaceAndZeroSizeHaveNoBitmap) {
  const Face face(JOST_MEDIUM, 0);
  const auto space = face.rasterise(face.glyph_index(U' '), 14.0f);
  EXPECT_TRUE(space.coverage.empty());
  EXPECT_GT(space.advance_width, 0.0f);
  const auto tiny = face.rasterise(face.glyph_index(U'A'), 0.0f);
  EXPECT_TRUE(tiny.coverage.empty());
  EXPECT_EQ(tiny.advance_width, 0.0f);
}

TEST(FaceDeathTest, DamagedBytesStopWithTheFaceId) {
  const std::vector<uint8_t> junk(4096, 0x5a);
  EXPECT_DEATH(Face(junk, 3), "embedded font 3 won't parse: unknown file format");
  const std::vector<uint8_t> cut(JOST_MEDIUM.begin(), JOST_MEDIUM.begin() + 200);
  EXPECT_DEATH(Face(cut, 0), "embedded font 0 won't parse: ");
}

}  // namespace
