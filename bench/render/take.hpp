// One take of the render benchmarks, shared so the CLAP and LV2 figures compare: 48 kHz, 512-frame
// blocks, keys down at the start and held for four seconds.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace render_bench {

inline constexpr double RATE = 48000.0;
inline constexpr uint32_t BLOCK = 512;
inline constexpr double TAKE_S = 4.0;
inline constexpr uint64_t TAKE_BLOCKS = static_cast<uint64_t>(TAKE_S * RATE / BLOCK);

// Seconds of audio per second of computing, and the engine's instruction-set form (ZORBEL_SIMD).
inline void report_take(benchmark::State& state) {
  const double take_s = static_cast<double>(TAKE_BLOCKS * BLOCK) / RATE;
  state.counters["x_realtime"] =
      benchmark::Counter(take_s, benchmark::Counter::kIsIterationInvariantRate);
  const char* simd = std::getenv("ZORBEL_SIMD");
  state.SetLabel(std::string("simd=") + (simd && *simd ? simd : "widest"));
}

}  // namespace render_bench
