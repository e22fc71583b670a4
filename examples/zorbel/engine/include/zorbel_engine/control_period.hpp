// The engine's control rate: modulation, envelopes and lane controls tick once every
// CONTROL_PERIOD host samples, and the banks' ramps reach their targets within one period.
#pragma once

#include <cstdint>

namespace zorbel_engine {

inline constexpr uint32_t CONTROL_PERIOD = 32;                    // host samples per tick
inline constexpr uint32_t STEPS_PER_TICK = 2 * CONTROL_PERIOD;    // oversampled bank steps per tick
inline constexpr double TICKS_PER_SAMPLE = 1.0 / CONTROL_PERIOD;  // control rate / sample rate

}  // namespace zorbel_engine
