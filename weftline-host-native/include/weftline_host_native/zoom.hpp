// The editor's zoom steps, and the window size each step and host scale gives.
#pragma once

#include <array>
#include <cstdint>

namespace weftline_host_native {

inline constexpr std::array<float, 5> ZOOM_STEPS = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The step nearest to a zoom; ties go to the smaller step, a zoom that is not a number gives the
// smallest step.
float nearest_zoom(float zoom) noexcept;

// The step nearest to the geometric mean of the two ratios of a size `width` x `height` to the
// base size; a mean that is not finite counts as 1.
float zoom_for_size(float base_width, float base_height, double width, double height) noexcept;

// Window pixels of one base length at a zoom and host scale: the zoomed length is formed in single
// precision, scaled in double, rounded half away from zero and limited to the u32 range.
uint32_t pixel_length(float base, float zoom, double scale) noexcept;

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};
inline PixelSize pixel_size(float base_width, float base_height, float zoom,
                            double scale) noexcept {
  return {pixel_length(base_width, zoom, scale), pixel_length(base_height, zoom, scale)};
}

}  // namespace weftline_host_native
