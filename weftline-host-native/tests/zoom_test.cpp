// Snapping to the editor's zoom steps and the window sizes they give.
#include "weftline_host_native/zoom.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using weftline_host_native::nearest_zoom;
using weftline_host_native::pixel_size;
using weftline_host_native::PixelSize;
using weftline_host_native::zoom_for_size;

// The ties 0.875, 1.125 and 1.75 are exact in binary, so they really lie midway between two steps
// and test the downward rule. Values beyond the ends take the end step, infinity included, and NaN
// takes the smallest.
TEST(Zoom, SnapsToTheNearestStepTiesDown) {
  const std::vector<std::pair<float, float>> cases = {
      {1.1f, 1.0f},
      {0.875f, 0.75f},
      {1.125f, 1.0f},
      {1.75f, 1.5f},
      {0.0f, 0.75f},
      {-4.0f, 0.75f},
      {9.0f, 2.0f},
      {1.26f, 1.25f},
      {2.0f, 2.0f},
      {1e30f, 2.0f},
      {1.8f, 2.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.75f},
      {std::numeric_limits<float>::infinity(), 2.0f},
  };
  for (const auto& [zoom, step] : cases) {
    EXPECT_EQ(nearest_zoom(zoom), step) << zoom;
  }
}

// 1000 x 500 has the ratios 1.188 and 1.116, whose mean of about 1.151 is nearer to 1.25 than to
// 1.0. Sizes without a usable mean give 1.0, not an end step: NaN, a negative side, or 1e300
// squared, which is too large for a double. Zero is usable and gives the smallest step.
TEST(Zoom, ForSizeUsesTheGeometricMeanOfBothRatios) {
  struct Case {
    double width, height;
    float zoom;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{1000, 500, 1.25f}, Case{0, 0, 0.75f}, Case{842, 448, 1.0f},
                        Case{1684, 896, 2.0f}, Case{100, 100, 0.75f}, Case{1263, 672, 1.5f},
                        Case{nan, 448, 1.0f}, Case{1e300, 1e300, 1.0f}, Case{-842, 448, 1.0f},
                        // one ratio large, one small: the mean decides, not either side
                        Case{1684, 224, 1.0f}}) {
    EXPECT_EQ(zoom_for_size(842, 448, c.width, c.height), c.zoom) << c.width << " x " << c.height;
  }
}

// Halves round up: 842 * 0.75 is 631.5 and becomes 632, and 842 * 1.25 is 1052.5 and becomes 1053.
TEST(Zoom, PixelSizesOfEveryStepAtScaleOneAndTwo) {
  const std::vector<std::pair<float, PixelSize>> at_one = {{0.75f, {632, 336}},
                                                           {1.0f, {842, 448}},
                                                           {1.25f, {1053, 560}},
                                                           {1.5f, {1263, 672}},
                                                           {2.0f, {1684, 896}}};
  for (const auto& [zoom, size] : at_one) EXPECT_EQ(pixel_size(842, 448, zoom, 1.0), size) << zoom;
  EXPECT_EQ(pixel_size(842, 448, 1.0f, 2.0), (PixelSize{1684, 896}));
  // Zoom and scale multiply to 3 here.
  EXPECT_EQ(pixel_size(842, 448, 2.0f, 1.5), (PixelSize{2526, 1344}));
  // Limited to the u32 range at both ends.
  EXPECT_EQ(pixel_size(842, 448, 1.0f, 1e12), (PixelSize{4294967295u, 4294967295u}));
  EXPECT_EQ(pixel_size(842, 448, 1.0f, -1.0), (PixelSize{0, 0}));
  // Converting NaN to an integer is undefined in C++, so it needs an answer of its own.
  EXPECT_EQ(pixel_size(842, 448, 1.0f, std::nan("")), (PixelSize{0, 0}));
}

}  // namespace
