// The editor's zoom steps.
#include "weftline_host_native/zoom.hpp"

#include <cmath>
#include <cstddef>

namespace weftline_host_native {

float nearest_zoom(float zoom) noexcept {
  // Walk up while the zoom lies beyond the midpoint to the next step; a tie stays below, and NaN
  // passes no midpoint. Comparing with midpoints rather than distances keeps huge zooms at the
  // largest step: their single-precision distances to every step round to the same value.
  std::size_t i = 0;
  while (i + 1 < ZOOM_STEPS.size() && zoom > (ZOOM_STEPS[i] + ZOOM_STEPS[i + 1]) / 2) ++i;
  return ZOOM_STEPS[i];
}

float zoom_for_size(float base_width, float base_height, double width, double height) noexcept {
  double ratio = std::sqrt((width / double(base_width)) * (height / double(base_height)));
  if (!std::isfinite(ratio)) ratio = 1.0;
  return nearest_zoom(static_cast<float>(ratio));
}

uint32_t pixel_length(float base, float zoom, double scale) noexcept {
  const float zoomed = base * zoom;
  const double length = std::round(double(zoomed) * scale);  // half away from zero
  if (!(length > 0.0)) return 0;                             // also NaN
  if (length >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(length);
}

}  // namespace weftline_host_native
