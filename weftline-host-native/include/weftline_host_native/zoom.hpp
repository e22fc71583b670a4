// The editor's zoom steps.
#pragma once

#include <array>

namespace weftline_host_native {

inline constexpr std::array<float, 5> ZOOM_STEPS = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The step nearest to a finite zoom; ties go to the smaller step.
float nearest_zoom(float zoom) noexcept;

}  // namespace weftline_host_native
