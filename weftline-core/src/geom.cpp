// Logical to physical rectangles.
#include "weftline_core/geom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace weftline_core {
namespace {

// Converts logical rectangles to whole pixels and combines pixel rectangles without integer
// overflow. Edges are worked out in a wider type and then limited to the int32_t range, with NaN
// becoming 0. The right and bottom edges are exclusive, so rectangles that merely touch do not
// meet.
int32_t saturate(double v) noexcept {
  if (std::isnan(v)) return 0;
  constexpr double LO = std::numeric_limits<int32_t>::min();
  constexpr double HI = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, LO, HI));
}

int32_t clamp32(int64_t v) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Edges are computed in 64 bits: x + w may exceed the i32 range.
bool PixelRect::contains(const PixelRect& o) const noexcept {
  // An empty rectangle counts as contained wherever it lies.
  if (o.empty()) return true;
  return o.x >= x && o.y >= y && int64_t{o.x} + o.w <= int64_t{x} + w &&
         int64_t{o.y} + o.h <= int64_t{y} + h;
}

bool PixelRect::meets(const PixelRect& o) const noexcept { return !intersect(o).empty(); }

PixelRect PixelRect::intersect(const PixelRect& o) const noexcept {
  const int64_t x0 = std::max(x, o.x);
  const int64_t y0 = std::max(y, o.y);
  const int64_t x1 = std::min(int64_t{x} + w, int64_t{o.x} + o.w);
  const int64_t y1 = std::min(int64_t{y} + h, int64_t{o.y} + o.h);
  // {0, 0, 10, 10} and {10, 0, 5, 5} give x0 = x1 = 10, hence an empty result.
  if (x1 <= x0 || y1 <= y0) return {x, y, 0, 0};
  return {clamp32(x0), clamp32(y0), clamp32(x1 - x0), clamp32(y1 - y0)};
}

// An empty side is ignored, so a union can start from an empty box without pulling in its origin.
PixelRect PixelRect::bounds(const PixelRect& o) const noexcept {
  if (empty()) return o;
  if (o.empty()) return *this;
  const int64_t x0 = std::min(x, o.x);
  const int64_t y0 = std::min(y, o.y);
  const int64_t x1 = std::max(int64_t{x} + w, int64_t{o.x} + o.w);
  const int64_t y1 = std::max(int64_t{y} + h, int64_t{o.y} + o.h);
  return {clamp32(x0), clamp32(y0), clamp32(x1 - x0), clamp32(y1 - y0)};
}

PixelRect Rect::to_physical(float scale) const noexcept {
  // Rounds outwards so partly touched pixels are included: x = 10.3 and w = 5 at scale 1.5 span
  // 15.45 to 22.95, giving x = 15 and a width of 8.
  const int32_t x0 = saturate(std::floor(x * scale));
  const int32_t y0 = saturate(std::floor(y * scale));
  const int32_t x1 = saturate(std::ceil((x + w) * scale));
  const int32_t y1 = saturate(std::ceil((y + h) * scale));
  // The 64-bit difference cannot overflow, and a negative size becomes 0.
  const int64_t width = std::max<int64_t>(0, int64_t{x1} - x0);
  const int64_t height = std::max<int64_t>(0, int64_t{y1} - y0);
  return {x0, y0, static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max())),
          static_cast<int32_t>(std::min<int64_t>(height, std::numeric_limits<int32_t>::max()))};
}

}  // namespace weftline_core
