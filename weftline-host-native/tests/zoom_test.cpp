// Snapping to the editor's zoom steps.
#include <gtest/gtest.h>

#include "weftline_host_native/zoom.hpp"

namespace {

TEST(Zoom, SnapsToTheNearestStepTiesDown) {
  const std::vector<std::pair<float, float>> cases = {
      {1.1f, 1.0f},  {0.875f, 0.75f}, {1.125f, 1.0f}, {1.75f, 1.5f}, {0.0f, 0.75f},
      {-4.0f, 0.75f}, {9.0f, 2.0f},   {1.26f, 1.25f}, {2.0f, 2.0f},  {1e30f, 2.0f},
  };
  for (const auto& [zoom, step] : cases) {
    EXPECT_EQ(weftline_host_native::nearest_zoom(zoom), step) << zoom;
  }
}

}  // namespace
