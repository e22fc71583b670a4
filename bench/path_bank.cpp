// Cost of one PathBank host sample (four voices), with the engine's control call every 32 samples.
#include <benchmark/benchmark.h>

#include "zorbel_engine/bank.hpp"

namespace {

using zorbel_engine::Lanes;
using zorbel_engine::PathBank;
using zorbel_engine::PathPanel;
using zorbel_engine::Select;
using zorbel_engine::Wave;

// range(0): the select (0 Duet .. 5 White Noise); range(1): 1 with the effect on (balance 0.5).
void BM_PathBankSample(benchmark::State& state) {
  PathBank bank(48000.0);
  PathPanel panel;
  panel.wave = Wave::Sawtooth;
  panel.select = static_cast<Select>(state.range(0));
  panel.effect = state.range(1) != 0;
  panel.balance = 0.5;
  panel.reso = 0.6;
  panel.env = 0.5;
  panel.low_pass = 6.0;
  int countdown = 0;
  Lanes sum{};
  for (auto _ : state) {
    if (countdown == 0) {
      countdown = 32;
      for (int lane = 0; lane < zorbel_engine::LANES; ++lane) {
        bank.control(lane, panel, 2.0 + 0.25 * lane, 0.0, 0.0, 0.7, 0.9);
      }
    }
    --countdown;
    sum += bank.render();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());  // host samples of four voices
}

BENCHMARK(BM_PathBankSample)
    ->ArgNames({"select", "effect"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({5, 1});

}  // namespace
