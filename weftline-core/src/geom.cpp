// Logical to physical rectangles.
#include "weftline_core/geom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace weftline_core {
namespace {

int32_t saturate(double v) noexcept {
  if (std::isnan(v)) return 0;
  constexpr double LO = std::numeric_limits<int32_t>::min();
  constexpr double HI = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, LO, HI));
}

}  // namespace

PixelRect Rect::to_physical(float scale) const noexcept {
  const int32_t x0 = saturate(std::floor(x * scale));
  const int32_t y0 = saturate(std::floor(y * scale));
  const int32_t x1 = saturate(std::ceil((x + w) * scale));
  const int32_t y1 = saturate(std::ceil((y + h) * scale));
  const int64_t width = std::max<int64_t>(0, int64_t{x1} - x0);
  const int64_t height = std::max<int64_t>(0, int64_t{y1} - y0);
  return {x0, y0, static_cast<int32_t>(std::min<int64_t>(width, std::numeric_limits<int32_t>::max())),
          static_cast<int32_t>(std::min<int64_t>(height, std::numeric_limits<int32_t>::max()))};
}

}  // namespace weftline_core
