// The live sound readings the editor keeps between ticks.
#pragma once

#include <array>
#include <cstddef>

namespace weftline {

inline constexpr std::size_t ENGINE_METER_SLOTS = 4;

struct Live {
  // The pairs taken from the engine's meter slots 0-3 at the last live update (linear).
  std::array<std::array<float, 2>, ENGINE_METER_SLOTS> engine_peaks{};
};

}  // namespace weftline
