// Rates of the repeat (retrigger) clock: free-running and tempo-synced.
#pragma once

#include <cmath>

namespace zorbel_engine {

// Free-running repeat rate for a knob position: 2 * 12.5^position Hz (2 to 25 Hz). The second
// argument is the modulation offset added to the position before limiting.
inline double free_rate_hz(double position, double offset = 0.0) noexcept {
  double c = position + offset;
  if (std::isnan(c)) c = 0.0;
  c = std::fmin(1.0, std::fmax(0.0, c));
  return 2.0 * std::pow(12.5, c);
}

}  // namespace zorbel_engine
