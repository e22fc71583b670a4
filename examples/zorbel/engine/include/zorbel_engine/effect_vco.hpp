// VCO 2 of the effect section: coarse ratio, tuning systems and the knob's description text.
#pragma once

#include <cmath>

namespace zorbel_engine {

// Frequency ratio of VCO 2 to the key's 8' pitch for a knob position: 1..4.
inline double coarse_ratio(double x) noexcept {
  return std::fmin(1.0, std::fmax(0.0, x)) * 3.0 + 1.0;
}

}  // namespace zorbel_engine
