// The editor's zoom steps.
#include "weftline_host_native/zoom.hpp"

#include <cstddef>

namespace weftline_host_native {

float nearest_zoom(float zoom) noexcept {
  // Walk up while the zoom lies beyond the midpoint to the next step; a tie stays below.
  std::size_t i = 0;
  while (i + 1 < ZOOM_STEPS.size() && zoom > (ZOOM_STEPS[i] + ZOOM_STEPS[i + 1]) / 2) ++i;
  return ZOOM_STEPS[i];
}

}  // namespace weftline_host_native
