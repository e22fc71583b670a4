// Measuring and placing text: the quarter-pixel glyph cache, widths equal to drawn advances, and
// glyphs standing on the baseline at the pen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text_fixture.hpp"

namespace text_test {
namespace {

using weftline_text::quantise_size;

TEST(QuantiseSize, QuarterPixelsSaturated) {
  EXPECT_EQ(quantise_size(16.5), 66u);
  EXPECT_EQ(quantise_size(16.6), 66u);   // round(66.4)
  EXPECT_EQ(quantise_size(16.63), 67u);  // round(66.52)
  EXPECT_EQ(quantise_size(0.1), 0u);
  EXPECT_EQ(quantise_size(-3.0), 0u);
  EXPECT_EQ(quantise_size(std::nan("")), 0u);
  EXPECT_EQ(quantise_size(1e12), 4294967295u);
  EXPECT_EQ(quantise_size(INFINITY), 4294967295u);
}

using GlyphCache = TextFixture;

TEST_F(GlyphCache, ScaleOneAndAHalfRasterisesElevenAtSixteenAndAHalf) {
  const float width = text.width(*face, "A", 11.0f, 1.5f);
  ASSERT_EQ(text.cached_glyphs(), 1u);
  const auto expected = face->rasterise(face->glyph_index(U'A'), 16.5f);
  const auto& cached = text.glyph(*face, U'A', 16.5f);
  EXPECT_EQ(text.cached_glyphs(), 1u);  // measuring filled the cache
  EXPECT_EQ(cached.coverage, expected.coverage);
  EXPECT_FLOAT_EQ(width * 1.5f, expected.advance_width);
  // 16.6 pixels is 66.4 quarter pixels: the same glyph, advance included.
  EXPECT_EQ(&text.glyph(*face, U'A', 16.6f), &cached);
  EXPECT_EQ(text.width(*face, "AAA", 16.6f, 1.0f), 3 * expected.advance_width);
  EXPECT_EQ(text.cached_glyphs(), 1u);
  EXPECT_NE(&text.glyph(*face, U'A', 16.75f), &cached);
}

TEST_F(GlyphCache, KeyedByFace) {
  const auto other = std::make_shared<const weftline_text::Face>(weftline_text::JOST_MEDIUM, 1);
  const auto& a0 = text.glyph(*face, U'A', 12.0f);
  const auto& a1 = text.glyph(*other, U'A', 12.0f);
  EXPECT_NE(&a0, &a1);
  EXPECT_EQ(text.cached_glyphs(), 2u);
}

TEST_F(GlyphCache, MissingCharacterIsGlyphZero) {
  const auto& g = text.glyph(*face, U'\u4e00', 20.0f);
  const auto notdef = face->rasterise(0, 20.0f);
  EXPECT_EQ(g.index, 0u);
  EXPECT_EQ(g.coverage, notdef.coverage);
  EXPECT_FLOAT_EQ(g.advance_width, notdef.advance_width);
  // Jost's glyph 0 is blank and half an em wide: the text keeps its spacing and draws nothing.
  EXPECT_FLOAT_EQ(text.width(*face, "\xe4\xb8\x80", 20.0f, 1.0f), 10.0f);
  auto p = canvas(60, 30);
  EXPECT_FLOAT_EQ(text.draw(p, "\xe4\xb8\x80", style(20.0f), Transform::identity(), 5, 25), 15.0f);
  EXPECT_FALSE(changed(p));
}

TEST_F(GlyphCache, HugeSizesRasteriseAtTheCap) {
  const auto& capped = text.glyph(*face, U'W', weftline_text::MAX_PIXEL_SIZE);
  const auto& huge = text.glyph(*face, U'W', 1e9f);
  EXPECT_EQ(&huge, &capped);
  EXPECT_LT(huge.width, 2 * int32_t(weftline_text::MAX_PIXEL_SIZE));
  EXPECT_LT(huge.height, 2 * int32_t(weftline_text::MAX_PIXEL_SIZE));
  EXPECT_EQ(text.glyph(*face, U'W', std::nanf("")).coverage.size(), 0u);
  EXPECT_EQ(text.glyph(*face, U'W', -4.0f).advance_width, 0.0f);
}

struct Line {
  std::string text;
  float size;
  float scale;
};

void PrintTo(const Line& l, std::ostream* os) {
  *os << '"' << l.text << "\" at " << l.size << " x " << l.scale;
}

class WidthIsDrawnAdvance : public TextFixture, public testing::WithParamInterface<Line> {};

TEST_P(WidthIsDrawnAdvance, AtZeroAndTranslated) {
  const Line& l = GetParam();
  const float width = text.width(*face, l.text, l.size, l.scale);
  auto p = canvas(600, 80);
  EXPECT_EQ(text.draw(p, l.text, style(l.size), Transform::scale(l.scale), 0.0f, 30.0f), width);
  const Transform shifted = Transform::scale(l.scale).then(Transform::translate(7, 3));
  EXPECT_NEAR(text.draw(p, l.text, style(l.size), shifted, 4.0f, 30.0f), 4.0f + width, 1e-4);
  EXPECT_EQ(width > 0.0f, !l.text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WidthIsDrawnAdvance,
    testing::Values(Line{"", 11.0f, 1.0f}, Line{"Poly-Zorbel", 11.0f, 1.0f},
                    Line{"Cutoff 1.20 kHz", 11.0f, 1.5f}, Line{"Glass Bells (Keys)", 14.0f, 2.0f},
                    Line{"\xc3\x81jpqy \xe2\x80\x9cWarm Pad\xe2\x80\x9d", 9.5f, 1.25f},
                    Line{"bad \xff\xe2\x80 bytes", 14.0f, 1.0f}));

TEST_F(GlyphCache, EmptyTextMeasuresZeroAndDrawsNothing) {
  EXPECT_EQ(text.width(*face, "", 11.0f, 2.0f), 0.0f);
  auto p = canvas(20, 20);
  EXPECT_EQ(text.draw(p, "", style(11.0f), Transform::translate(3, 3), 5.5f, 10.0f), 5.5f);
  EXPECT_FALSE(changed(p));
}

using Placement = TextFixture;

// Opaque white on opaque black leaves the coverage as grey: the glyph's bitmap must appear
// byte for byte with its top-left pixel at (round(pen) + xmin, baseline - ymin - height).
TEST_F(Placement, GlyphBitmapLandsAtPenAndBaseline) {
  const uint32_t black = weftline_core::pixel(0, 0, 0, 255);
  for (const float x : {10.0f, 10.4f, 10.6f}) {
    auto p = canvas(60, 60, black);
    text.draw(p, "g", style(24.0f, {1, 1, 1, 1}), Transform::identity(), x, 40.0f);
    const auto& g = text.glyph(*face, U'g', 24.0f);
    const int32_t left = int32_t(std::round(x)) + g.xmin;
    const int32_t top = 40 - g.ymin - g.height;
    ASSERT_GT(g.ymin, -g.height);  // a descender: part of g hangs below the baseline
    for (int32_t r = 0; r < g.height; ++r) {
      for (int32_t c = 0; c < g.width; ++c) {
        const uint32_t n = g.coverage[std::size_t(r) * g.width + c];
        ASSERT_EQ(p.at(left + c, top + r), weftline_core::pixel(n, n, n, 255))
            << "x " << x << " row " << r << " col " << c;
      }
    }
    const auto box = changed(p, black);
    ASSERT_TRUE(box);
    EXPECT_GE(box->x, left);
    EXPECT_LE(box->x + box->w, left + g.width);
  }
}

// Capitals stand on the baseline at every scale: the ink of "H" ends on the row above it.
TEST_F(Placement, CapitalsStandOnTheBaselineAtEveryScale) {
  for (const double s : {1.0, 1.5, 2.0}) {
    auto p = canvas(200, 120);
    const Transform t = Transform::scale(s).then(Transform::translate(5, 2));
    text.draw(p, "HEH", style(14.0f), t, 10.0f, 30.0f);
    const auto box = changed(p);
    ASSERT_TRUE(box);
    const int32_t baseline = int32_t(std::round(30.0 * s + 2));
    EXPECT_EQ(box->y + box->h, baseline) << "scale " << s;
    // Cap height of Jost is 0.7 em: the ink is that tall, give or take a row of anti-aliasing.
    EXPECT_NEAR(box->h, 0.7 * 14.0 * s, 1.5) << "scale " << s;
    EXPECT_NEAR(box->x, 10.0 * s + 5, 2.0 * s) << "scale " << s;
  }
}

}  // namespace
}  // namespace text_test
