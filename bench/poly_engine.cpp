// PolyEngine blocks of 512 frames at 48 kHz: 16 sounding voices, and an idle engine.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <vector>

#include "zorbel_engine/poly_engine.hpp"

namespace {

using zorbel_engine::PolyEngine;
namespace row = zorbel_engine::row;

constexpr double RATE = 48000.0;
constexpr size_t BLOCK = 512;

// The host's processor runs with flush-to-zero and denormals-are-zero; so does the benchmark.
void enable_ftz() { _mm_setcsr(_mm_getcsr() | 0x8040); }

void run(benchmark::State& state, PolyEngine& engine) {
  std::vector<float> left(BLOCK), right(BLOCK);
  const std::span<float> channels[2] = {left, right};
  for (auto _ : state) {
    engine.process(channels);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  // Seconds of audio per second of computing.
  state.counters["x_realtime"] =
      benchmark::Counter(BLOCK / RATE, benchmark::Counter::kIsIterationInvariantRate);
}

// range(0): the widest instruction set the banks may use (0 plain SSE2, 1 AVX, 2 AVX-512F), as
// far as this CPU has it.
void BM_SixteenVoices(benchmark::State& state) {
  enable_ftz();
  auto engine = PolyEngine::build(RATE);
  engine->set_simd(static_cast<zorbel_engine::Simd>(state.range(0)));
  // Duet with balance, resonance and filter envelope; four stacks of four voices.
  engine->set_param(row::SELECT, 0.0f);
  engine->set_param(row::BALANCE, 0.5f);
  engine->set_param(row::VCO2, 0.33f);
  engine->set_param(row::RESO, 0.7f);
  engine->set_param(row::ENV, 0.5f);
  engine->set_param(row::LOW_PASS, 6.0f);
  engine->set_param(row::ATTACK, 0.2f);
  engine->set_param(row::DECAY, 1.0f);  // held keys stay at full level
  engine->set_param(row::SUSTAIN, 1.0f);
  engine->set_param(row::WIDTH, 3.0f);
  engine->set_param(row::SPREAD, 0.8f);
  for (uint8_t key : {48, 55, 60, 64}) engine->note(weftline_bridge::NoteOn{0, key, 0.9f});
  run(state, *engine);
  state.counters["sounding"] = engine->allocation().sounding();
}
BENCHMARK(BM_SixteenVoices)->ArgName("simd")->Arg(2)->Arg(1)->Arg(0);

void BM_Idle(benchmark::State& state) {
  enable_ftz();
  auto engine = PolyEngine::build(RATE);
  run(state, *engine);
}
BENCHMARK(BM_Idle);

}  // namespace
