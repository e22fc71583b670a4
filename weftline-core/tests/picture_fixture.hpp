// Test pictures: solid-colour PNG files made on the fly, and pixmap comparisons by region.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"

namespace picture_fixture {

using weftline_core::PixelRect;
using weftline_core::Pixmap;

inline cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

inline std::vector<uint8_t> png_of(const Pixmap& p) {
  std::vector<uint8_t> bytes;
  cairo_surface_flush(p.surface());
  cairo_surface_write_to_png_stream(p.surface(), append, &bytes);
  return bytes;
}

// A w x h PNG of one premultiplied pixel word, with an optional second colour in a sub-rectangle.
inline std::vector<uint8_t> solid_png(int32_t w, int32_t h, uint32_t colour, PixelRect spot = {},
                                      uint32_t spot_colour = 0) {
  Pixmap p(w, h);
  auto px = p.pixels();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool in = x >= spot.x && x < spot.x + spot.w && y >= spot.y && y < spot.y + spot.h;
      px[std::size_t(y) * w + x] = in ? spot_colour : colour;
    }
  }
  p.mark_dirty();
  return png_of(p);
}

inline Pixmap filled(int32_t w, int32_t h, uint32_t colour) {
  Pixmap p(w, h);
  for (uint32_t& v : p.pixels()) v = colour;
  p.mark_dirty();
  return p;
}

// The pixels of `a` and `b` (same size) that differ, as their bounding box (empty when equal).
inline PixelRect difference(const Pixmap& a, const Pixmap& b) {
  PixelRect box{};
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (a.at(x, y) != b.at(x, y)) box = box.bounds({x, y, 1, 1});
    }
  }
  return box;
}

// Whether every pixel outside `inside` equals `colour`.
inline ::testing::AssertionResult untouched_outside(const Pixmap& p, const PixelRect& inside,
                                                    uint32_t colour) {
  for (int32_t y = 0; y < p.height(); ++y) {
    for (int32_t x = 0; x < p.width(); ++x) {
      if (inside.contains(PixelRect{x, y, 1, 1})) continue;
      if (p.at(x, y) != colour) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") outside (" << inside.x << ", " << inside.y
               << ", " << inside.w << ", " << inside.h << ") changed to " << std::hex << p.at(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace picture_fixture
