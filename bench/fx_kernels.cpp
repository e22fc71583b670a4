// The effect kernels per 64-frame chunk at 48 kHz, and the whole chain with everything on or off.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "ostrel_dsp/fx/chorus.hpp"
#include "ostrel_dsp/fx/delay.hpp"
#include "ostrel_dsp/fx/limiter.hpp"
#include "ostrel_dsp/fx/reverb.hpp"
#include "zorbel_engine/fx_chain.hpp"

namespace {

constexpr float RATE = 48000.0f;
// One iteration covers 64 / 48000 s, about 1.33 ms of audio, which is the time a real-time run
// would have for it.
constexpr std::size_t CHUNK = 64;

// The host's processor runs with flush-to-zero and denormals-are-zero; so does the benchmark.
void enable_ftz() { _mm_setcsr(_mm_getcsr() | 0x8040); }

// One chunk of a two-tone input, copied in before every run (the kernels work in place).
template <class Kernel>
void run_kernel(benchmark::State& state, Kernel& kernel) {
  // The input is kept apart from the working buffers because the kernels overwrite what they are
  // given: without a fresh copy, each pass would process the previous pass's output. The differing
  // sine and cosine keep the two channels unequal.
  std::vector<float> source_left(CHUNK), source_right(CHUNK);
  for (std::size_t i = 0; i < CHUNK; ++i) {
    source_left[i] = 0.5f * std::sin(0.03f * static_cast<float>(i));
    source_right[i] = 0.5f * std::cos(0.05f * static_cast<float>(i));
  }
  std::vector<float> left(CHUNK), right(CHUNK);
  for (auto _ : state) {
    // Both copies fall inside the timed loop, so each kernel's figure includes moving 128 floats.
    std::copy(source_left.begin(), source_left.end(), left.begin());
    std::copy(source_right.begin(), source_right.end(), right.begin());
    kernel.process_block(std::span<float>(left), std::span<float>(right));
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  // The library multiplies the 64 by the iteration count and divides by the elapsed time, giving
  // frames per second: 1000 iterations in 1 ms would read 64 million.
  state.counters["frames"] = benchmark::Counter(CHUNK, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Chorus(benchmark::State& state) {
  enable_ftz();
  ostrel_dsp::StereoChorus chorus(RATE);
  chorus.reset();
  chorus.set_params({.mix = 0.5f, .hiss = 0.3f, .drift = 0.5f, .ripple = 0.5f, .on = true});
  run_kernel(state, chorus);
}
BENCHMARK(BM_Chorus);

void BM_Delay(benchmark::State& state) {
  enable_ftz();
  ostrel_dsp::StereoDelay delay(RATE);
  delay.reset();
  delay.set_params({.time_s = 0.3f, .feedback = 0.6f, .mix = 0.3f, .colour = 0.5f, .on = true});
  run_kernel(state, delay);
}
BENCHMARK(BM_Delay);

void BM_Reverb(benchmark::State& state) {
  enable_ftz();
  ostrel_dsp::FdnReverb reverb(RATE);
  reverb.reset();
  reverb.set_params({.size = 0.7f, .decay_s = 3.0f, .damp = 0.4f, .mix = 0.3f,
                     .low_cut_hz = 150.0f, .on = true});
  run_kernel(state, reverb);
}
BENCHMARK(BM_Reverb);

void BM_Limiter(benchmark::State& state) {
  enable_ftz();
  auto limiter = ostrel_dsp::master_limiter(RATE);
  limiter.reset();
  // Only the switch is named here, so the other parameters keep their struct's defaults.
  limiter.set_params({.on = true});
  run_kernel(state, limiter);
}
BENCHMARK(BM_Limiter);

// The chain takes double inputs and separate float outputs, so this loop needs no copying. The
// update call is timed too, once per chunk.
void run_chain(benchmark::State& state, zorbel_engine::FxChain& chain) {
  std::vector<double> left(CHUNK), right(CHUNK), mono(CHUNK);
  std::vector<float> out_left(CHUNK), out_right(CHUNK), out_mono(CHUNK);
  for (std::size_t i = 0; i < CHUNK; ++i) {
    left[i] = 0.5 * std::sin(0.03 * static_cast<double>(i));
    right[i] = 0.5 * std::cos(0.05 * static_cast<double>(i));
    mono[i] = 0.5 * (left[i] + right[i]);
  }
  for (auto _ : state) {
    chain.update();
    chain.process(left.data(), right.data(), mono.data(), 0.8, out_left.data(), out_right.data(),
                  out_mono.data(), CHUNK);
    benchmark::DoNotOptimize(out_mono.data());
  }
  state.counters["frames"] = benchmark::Counter(CHUNK, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ChainAllOn(benchmark::State& state) {
  enable_ftz();
  zorbel_engine::FxChain chain(RATE);
  namespace row = zorbel_engine::fx_row;
  // Just the four switches are set; the other parameters stay as the chain was built. The
  // single-kernel runs choose their own settings, so their times need not add up to this one.
  for (uint32_t r : {row::CHORUS_ON, row::DELAY_ON, row::REVERB_ON, row::LIMIT})
    chain.set_param(r, 1.0f);
  chain.reset();
  run_chain(state, chain);
}
BENCHMARK(BM_ChainAllOn);

void BM_ChainAllOff(benchmark::State& state) {
  enable_ftz();
  // No row is set, so this case rests on the effects being off in a freshly built chain.
  zorbel_engine::FxChain chain(RATE);
  chain.reset();
  run_chain(state, chain);
}
BENCHMARK(BM_ChainAllOff);

}  // namespace
