// Paint colours as premultiplied bytes, and the integer blend of coverage into cairo's words.
#include "weftline_text/blend.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using weftline_core::Colour;
using weftline_core::pixel;
using weftline_core::pixel_alpha;
using weftline_core::pixel_blue;
using weftline_core::pixel_green;
using weftline_core::pixel_red;
using weftline_text::blend_coverage;
using weftline_text::colour_bytes;
using weftline_text::ColourBytes;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

struct BytesCase {
  Colour colour;
  ColourBytes bytes;
};

TEST(ColourBytes, PremultipliedAndClamped) {
  const std::vector<BytesCase> cases = {
      {{1.0f, 1.0f, 1.0f, 1.0f}, {255, 255, 255, 255}},
      {{1.0f, 0.5f, 0.0f, 1.0f}, {255, 128, 0, 255}},  // 127.5 + 0.5 floors to 128
      {{1.0f, 1.0f, 1.0f, 0.5f}, {128, 128, 128, 128}},
      {{0.2f, 0.4f, 0.6f, 0.0f}, {0, 0, 0, 0}},
      {{2.0f, -1.0f, 0.5f, 1.0f}, {255, 0, 128, 255}},  // opaque: channels only clamped
      {{2.0f, -1.0f, 1.0f, 0.5f}, {255, 0, 128, 128}},  // premultiplied, then clamped to 0..1
      {{NaN, 1.0f, 1.0f, 1.0f}, {0, 255, 255, 255}},
      {{INF, 1.0f, 1.0f, 0.5f}, {0, 128, 128, 128}},  // a non-finite product counts as 0
      {{1.0f, 1.0f, 1.0f, NaN}, {0, 0, 0, 0}},
      {{1.0f, 1.0f, 1.0f, 3.0f}, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_bytes(c.colour), c.bytes)
        << c.colour.r << " " << c.colour.g << " " << c.colour.b << " " << c.colour.a;
  }
}

TEST(BlendCoverage, KnownValues) {
  const ColourBytes white{255, 255, 255, 255};
  const uint32_t black = pixel(0, 0, 0, 255);
  // Opaque white over opaque black leaves the coverage itself as grey.
  EXPECT_EQ(blend_coverage(black, 255, white), pixel(255, 255, 255, 255));
  EXPECT_EQ(blend_coverage(black, 128, white), pixel(128, 128, 128, 255));
  EXPECT_EQ(blend_coverage(black, 1, white), pixel(1, 1, 1, 255));
  // Over transparent the pixel takes the colour at the coverage's alpha.
  EXPECT_EQ(blend_coverage(0, 128, white), pixel(128, 128, 128, 128));
  // Channels land in their own bytes of the word: red high, blue low.
  const ColourBytes red{255, 0, 0, 255};
  EXPECT_EQ(blend_coverage(pixel(0, 0, 200, 255), 255, red), pixel(255, 0, 0, 255));
  EXPECT_EQ(blend_coverage(pixel(0, 0, 200, 255), 51, red), pixel(51, 0, 160, 255));
}

// Over every coverage and a spread of colours and premultiplied destinations: no channel above
// the alpha, alpha never falls, and full coverage of an opaque colour replaces the pixel.
TEST(BlendCoverage, StaysPremultiplied) {
  const std::vector<uint32_t> levels = {0, 1, 64, 127, 128, 200, 254, 255};
  for (uint32_t a : levels) {
    for (uint32_t k : levels) {
      if (k > a) continue;
      const ColourBytes colour{k, a - k / 2, 0, a};
      for (uint32_t da : levels) {
        const uint32_t dst = pixel(da, da / 2, 0, da);
        for (uint32_t n = 1; n <= 255; ++n) {
          const uint32_t out = blend_coverage(dst, n, colour);
          ASSERT_LE(pixel_red(out), pixel_alpha(out));
          ASSERT_LE(pixel_green(out), pixel_alpha(out));
          ASSERT_LE(pixel_blue(out), pixel_alpha(out));
          ASSERT_GE(pixel_alpha(out), pixel_alpha(dst));
        }
        if (a == 255) {
          EXPECT_EQ(blend_coverage(dst, 255, colour), pixel(k, a - k / 2, 0, 255));
        }
      }
    }
  }
}

}  // namespace
