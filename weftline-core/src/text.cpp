// The pixel font: every set font pixel is one square filled through the transform, without
// anti-aliasing so the font stays crisp at any scale.
#include "weftline_core/text.hpp"

#include <cmath>

#include "weftline_core/utf8.hpp"

namespace weftline_core::text {
namespace {

// The glyph index of a character, or none (a blank cell).
std::optional<std::size_t> glyph_index(char32_t c) {
  if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  if (c < PIXEL_FONT_FIRST || c - PIXEL_FONT_FIRST >= PIXEL_FONT_GLYPHS) return std::nullopt;
  return static_cast<std::size_t>(c - PIXEL_FONT_FIRST);
}

// The character at `at` and the cells it takes, advancing `at` past it: a damaged sequence is one
// blank cell per byte, so the line keeps the width of what arrived.
struct Cell {
  std::optional<char32_t> c;
  std::size_t cells;
};
Cell next_cell(std::string_view text, std::size_t& at) noexcept {
  const std::size_t start = at;
  const auto c = decode_utf8(text, at);
  return {c, c ? 1 : at - start};
}

// Whether a cell of the given logical box may touch the pixmap. Only axis-aligned transforms are
// judged (the only ones the editor uses); anything else is drawn and left to the rasteriser's clip.
bool may_touch(const Pixmap& pixmap, const Transform& t, double x, double y, double w, double h) {
  if (t.xy != 0.0 || t.yx != 0.0) return true;
  const double x0 = t.xx * x + t.x0;
  const double x1 = t.xx * (x + w) + t.x0;
  const double y0 = t.yy * y + t.y0;
  const double y1 = t.yy * (y + h) + t.y0;
  return std::fmax(x0, x1) > 0.0 && std::fmin(x0, x1) < pixmap.width() && std::fmax(y0, y1) > 0.0 &&
         std::fmin(y0, y1) < pixmap.height();
}

}  // namespace

std::size_t char_count(std::string_view text) noexcept {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) n += next_cell(text, at).cells;
  return n;
}

float draw(Pixmap& pixmap, std::string_view text, const Colour& colour, const Transform& transform,
           float x, float y, float px) {
  const float advance = PIXEL_FONT_CELL * px;
  const float end = x + advance * static_cast<float>(char_count(text));
  if (pixmap.empty() || !(px > 0.0f) || !std::isfinite(px) || !std::isfinite(x) ||
      !std::isfinite(y)) {
    return end;
  }
  auto cr = pixmap.context();
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
  set_transform(cr.get(), transform);
  set_colour(cr.get(), colour);
  bool any = false;
  std::size_t i = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Cell cell = next_cell(text, at);
    const std::size_t first = i;
    i += cell.cells;
    const auto glyph = cell.c ? glyph_index(*cell.c) : std::nullopt;
    const double left = x + static_cast<double>(advance) * static_cast<double>(first);
    if (!glyph || !may_touch(pixmap, transform, left, y, 3.0 * px, 5.0 * px)) continue;
    for (int r = 0; r < PIXEL_FONT_ROWS; ++r) {
      const uint8_t bits = PIXEL_FONT[static_cast<std::size_t>(r)][*glyph];
      for (int j = 0; j < 3; ++j) {
        if ((bits & (4 >> j)) == 0) continue;
        cairo_rectangle(cr.get(), left + j * px, y + r * double{px}, px, px);
        any = true;
      }
    }
  }
  if (any) cairo_fill(cr.get());
  pixmap.mark_dirty();
  return end;
}

}  // namespace weftline_core::text
