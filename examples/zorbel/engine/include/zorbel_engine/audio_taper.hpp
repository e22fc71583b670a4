// The audio taper shared by the engine and the editor's display of vibrato depth and glide time.
#pragma once

#include <cmath>

#include "zorbel_engine/fast_exp2.hpp"

namespace zorbel_engine::audio_taper {

// (81^x - 1) / 80 within rounding, written so that x = 1 gives exactly 1: 0 at 0, 0.1 at 0.5.
inline double of(double x) noexcept {
  if (std::isnan(x)) x = 0.0;
  x = std::fmin(1.0, std::fmax(0.0, x));
  return 1.0 - 1.0124999999963293 *
                   (1.0 - fast_exp2(-(1.0 - x) * 4.394449154672439 * 1.4426950408889634));
}

}  // namespace zorbel_engine::audio_taper
