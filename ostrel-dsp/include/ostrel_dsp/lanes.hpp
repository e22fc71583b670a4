// The 4-lane single-precision vector type of the kernels' inner loops.
#pragma once

#include <cstdint>

namespace ostrel_dsp {

using Lanes = float __attribute__((vector_size(16)));
using LaneInts = int32_t __attribute__((vector_size(16)));

inline Lanes lanes_abs(Lanes x) noexcept { return x < 0.0f ? -x : x; }

inline float lanes_sum(Lanes x) noexcept { return (x[0] + x[1]) + (x[2] + x[3]); }

}  // namespace ostrel_dsp
