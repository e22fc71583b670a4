// Drawing a line of text: glyph bitmaps copied from the cache into the pixmap's words with
// integer blending, clipped to a rectangle and to the pixmap.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "text_walk.hpp"
#include "weftline_text/blend.hpp"
#include "weftline_text/text.hpp"

namespace weftline_text {

namespace {

using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

// Pixel rows and columns [left, right) x [top, bottom); empty when right <= left or bottom <= top.
struct PixelClip {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  bool empty() const noexcept { return right <= left || bottom <= top; }
};

// A logical edge rounded to pixels and held within 0..limit; NaN yields no edge at all.
std::optional<int64_t> pixel_edge(double logical, double s, double t, int64_t limit) noexcept {
  const double v = std::round(logical * s + t);
  if (std::isnan(v)) return std::nullopt;
  return static_cast<int64_t>(std::clamp(v, 0.0, double(limit)));
}

PixelClip pixel_clip(const Pixmap& pixmap, const std::optional<Rect>& clip, double s, double tx,
                     double ty) noexcept {
  const int64_t w = pixmap.width();
  const int64_t h = pixmap.height();
  if (!clip) return {0, 0, w, h};
  const auto left = pixel_edge(clip->x, s, tx, w);
  const auto top = pixel_edge(clip->y, s, ty, h);
  const auto right = pixel_edge(double(clip->x) + clip->w, s, tx, w);
  const auto bottom = pixel_edge(double(clip->y) + clip->h, s, ty, h);
  if (!left || !top || !right || !bottom) return {};
  return {*left, *top, *right, *bottom};
}

// Blends a glyph bitmap whose top-left pixel is at (column, row), skipping pixels outside `clip`.
void blit(std::span<uint32_t> pixels, int64_t stride, const Glyph& g, int64_t column, int64_t row,
          const PixelClip& clip, const ColourBytes& colour) noexcept {
  const int64_t first_row = std::max<int64_t>(0, clip.top - row);
  const int64_t end_row = std::min<int64_t>(g.height, clip.bottom - row);
  const int64_t first_col = std::max<int64_t>(0, clip.left - column);
  const int64_t end_col = std::min<int64_t>(g.width, clip.right - column);
  if (first_row >= end_row || first_col >= end_col) return;
  for (int64_t r = first_row; r < end_row; ++r) {
    const uint8_t* cover = g.coverage.data() + r * g.width;
    uint32_t* dst = pixels.data() + (row + r) * stride + column;
    for (int64_t c = first_col; c < end_col; ++c) {
      if (cover[c] != 0) dst[c] = blend_coverage(dst[c], cover[c], colour);
    }
  }
}

}  // namespace

float Text::draw(Pixmap& pixmap, std::string_view text, const TextStyle& style,
                 const Transform& transform, float x, float y) {
  return draw_clipped(pixmap, text, style, transform, x, y, std::nullopt);
}

float Text::draw_clipped(Pixmap& pixmap, std::string_view text, const TextStyle& style,
                         const Transform& transform, float x, float y, std::optional<Rect> clip) {
  // The compositor hands a uniform scale with a translation: xx is the scale.
  const double s = transform.xx;
  const double tx = transform.x0;
  const double ty = transform.y0;
  if (!style.face || !(s > 0.0) || !std::isfinite(s) || !std::isfinite(tx) || !std::isfinite(ty)) {
    return x;
  }
  const Face& face = *style.face;
  const ColourBytes colour = colour_bytes(style.colour);
  const double pixel_size = double(style.size) * s;
  const double baseline = std::round(double(y) * s + ty);
  double pen = double(x) * s + tx;

  // A line paints only when its rows can reach the clip. The bound is the rasterised size times
  // how far the face's glyphs reach from the baseline, plus a row for rounding outward: accented
  // capitals stand taller than one em, and a bound of one em would drop their top rows.
  const PixelClip px = pixmap.empty() ? PixelClip{} : pixel_clip(pixmap, clip, s, tx, ty);
  const double reach = std::ceil(cache_size(pixel_size) / 4.0 * face.extent_em()) + 1.0;
  const bool paints = !px.empty() && colour.a > 0 && std::isfinite(baseline) &&
                      baseline - reach < double(px.bottom) && double(px.top) < baseline + reach;
  if (!paints) {
    walk_line(*this, face, text, pixel_size, pen, [](const Glyph&, double) {});
    return static_cast<float>((pen - tx) / s);
  }

  const auto b = static_cast<int64_t>(baseline);
  // Taking the words once lets cairo finish pending drawing before they are written.
  const std::span<uint32_t> pixels = pixmap.pixels();
  bool wrote = false;
  walk_line(*this, face, text, pixel_size, pen, [&](const Glyph& g, double at) {
    if (g.coverage.empty()) return;
    const double column = std::round(at) + g.xmin;
    // A pen far outside the pixmap (an absurd x) is simply not drawn.
    if (!(column > double(px.left - g.width) && column < double(px.right))) return;
    blit(pixels, pixmap.width(), g, static_cast<int64_t>(column), b - g.ymin - g.height, px,
         colour);
    wrote = true;
  });
  if (wrote) pixmap.mark_dirty();
  return static_cast<float>((pen - tx) / s);
}

}  // namespace weftline_text
