// Integer blending of glyph coverage into premultiplied pixels, and a paint colour as bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "weftline_core/raster.hpp"

namespace weftline_text {

// A paint colour as premultiplied bytes.
struct ColourBytes {
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
  uint32_t a = 0;
  bool operator==(const ColourBytes&) const = default;
};

// clamp(floor(v x 255 + 0.5), 0, 255), with anything not finite as 0.
inline uint32_t unit_to_byte(float v) noexcept {
  if (!std::isfinite(v)) return 0;
  const float scaled = std::floor(v * 255.0f + 0.5f);
  return static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// Colour channels are multiplied by alpha (and clamped to 0..1, a non-finite product counting as
// 0) unless alpha is exactly 1, then each channel becomes a byte.
inline ColourBytes colour_bytes(const weftline_core::Colour& c) noexcept {
  float r = c.r;
  float g = c.g;
  float b = c.b;
  if (c.a != 1.0f) {
    const auto premultiply = [&](float v) {
      const float p = v * c.a;
      return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
    };
    r = premultiply(r);
    g = premultiply(g);
    b = premultiply(b);
  }
  return {unit_to_byte(r), unit_to_byte(g), unit_to_byte(b), unit_to_byte(c.a)};
}

// Source-over of the colour at coverage `n` (1..255) onto a premultiplied pixel word in cairo's
// layout, in integers with truncating divisions; a colour channel never exceeds the alpha.
inline uint32_t blend_coverage(uint32_t dst, uint32_t n, const ColourBytes& k) noexcept {
  const uint32_t sa = (n * k.a + 127) / 255;
  const uint32_t keep = 255 - sa;
  const uint32_t out_a = std::min(255u, sa + (weftline_core::pixel_alpha(dst) * keep + 127) / 255);
  const auto channel = [&](uint32_t src, uint32_t d) {
    return std::min(out_a, std::min(255u, (n * src + 127) / 255 + (d * keep + 127) / 255));
  };
  return weftline_core::pixel(channel(k.r, weftline_core::pixel_red(dst)),
                              channel(k.g, weftline_core::pixel_green(dst)),
                              channel(k.b, weftline_core::pixel_blue(dst)), out_a);
}

}  // namespace weftline_text
