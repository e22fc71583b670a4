// The pen's walk along a line, shared by measuring and drawing so both advance identically.
#pragma once

#include <cstdint>
#include <string_view>

#include "weftline_core/utf8.hpp"
#include "weftline_text/text.hpp"

namespace weftline_text {

// The cache key's size for a pixel size: quarter pixels, at most MAX_PIXEL_SIZE.
uint32_t cache_size(double pixel_size) noexcept;
// The pixel size kerning is scaled to: the pixel size within 0..MAX_PIXEL_SIZE.
double kerning_size(double pixel_size) noexcept;

// Walks `text` at `pixel_size`: before each character after the first the pair kerning moves the
// pen, then `at(glyph, pen)` sees the glyph at the pen, then its advance moves the pen.
template <class At>
void walk_line(Text& cache, const Face& face, std::string_view text, double pixel_size, double& pen,
               At&& at) {
  const uint32_t quarter_pixels = cache_size(pixel_size);
  const bool kerned = face.has_kerning();
  const double kern_scale = kerning_size(pixel_size) / face.units_per_em();
  uint32_t previous = 0;
  bool first = true;
  weftline_core::for_each_char(text, [&](char32_t c) {
    const Glyph& g = cache.glyph(face, c, float(quarter_pixels) / 4.0f);
    if (!first && kerned) pen += face.kerning(previous, g.index) * kern_scale;
    at(g, pen);
    pen += g.advance_width;
    previous = g.index;
    first = false;
  });
}

}  // namespace weftline_text
