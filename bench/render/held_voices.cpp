// Real-time factor of the built PolyZorbel.clap with 1, 4 and 16 held keys, the way a musician's
// host runs it: 48 kHz, 512-frame blocks, the default patch, keys 40, 42, 44 ... at velocity
// 90/127, with all effects off (as the default patch has them) and with chorus, delay, reverb and
// limiter on; and with every note's tuning expression moving each block, as an MPE slide does.
// ZORBEL_SIMD (plain, avx, avx512) chooses the engine's instruction-set form.
// Usage: bench_render_held [--plugin PATH] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "take.hpp"
#include "weftline_host/plugin.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::Host;
using weftline_host::Library;
using weftline_host::Plugin;

using render_bench::BLOCK;
using render_bench::RATE;
using render_bench::TAKE_BLOCKS;
constexpr double VELOCITY = 90.0 / 127.0;

std::string plugin_path = POLYZORBEL_CLAP;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_render_held: %s\n", message.c_str());
  std::exit(1);
}

// The loaded library, a host and one activated, processing instance.
struct Rig {
  std::unique_ptr<Library> library;
  Host host;
  std::unique_ptr<Plugin> plugin;
  AudioOut out{2, BLOCK};

  explicit Rig(bool effects) {
    auto lib = Library::open(plugin_path);
    if (!lib) fail(lib.error());
    library = std::move(*lib);
    auto created = Plugin::create(*library, host);
    if (!created) fail(created.error());
    plugin = std::move(*created);
    if (!plugin->init() || !plugin->activate(RATE, 1, BLOCK) || !plugin->start_processing()) {
      fail("the plug-in did not start");
    }
    if (effects) {
      EventList events;
      for (const char* name : {"Chorus On", "Delay On", "Reverb On", "Limit"}) {
        const auto id = plugin->param_id_by_name(name);
        if (!id) fail(std::string("no parameter ") + name);
        events.param(0, *id, 1.0);
      }
      plugin->process(BLOCK, events.all(), &out);
    }
  }

  // One take of `keys` held keys; the plug-in is reset afterwards so every take starts alike.
  // With `bent`, each key's tuning expression swings by half a semitone, a new value each block.
  void take(int keys, bool bent) {
    EventList events;
    for (int k = 0; k < keys; ++k) {
      events.note_on(0, static_cast<int16_t>(40 + 2 * k), VELOCITY, 0, 0, k);
      for (uint64_t b = 0; bent && b < TAKE_BLOCKS; ++b) {
        const double st = 0.5 * std::sin(2.0 * 3.141592653589793 * static_cast<double>(b) / 50.0);
        events.expression(b * BLOCK, CLAP_NOTE_EXPRESSION_TUNING, st, k);
      }
    }
    for (uint64_t b = 0; b < TAKE_BLOCKS; ++b) {
      plugin->process(BLOCK, events.block(b * BLOCK, BLOCK), &out);
      benchmark::DoNotOptimize(out.data[0][0]);
    }
  }
};

// range(0): held keys (one voice each with the default patch); range(1): 1 with all effects on;
// range(2): 1 with a moving tuning expression on every note.
void BM_HeldVoices(benchmark::State& state) {
  Rig rig(state.range(1) != 0);
  const int keys = static_cast<int>(state.range(0));
  const bool bent = state.range(2) != 0;
  for (auto _ : state) {
    rig.take(keys, bent);
    state.PauseTiming();
    rig.plugin->reset();
    state.ResumeTiming();
  }
  render_bench::report_take(state);
}
BENCHMARK(BM_HeldVoices)
    ->ArgNames({"voices", "fx", "tuning"})
    ->Args({1, 0, 0})
    ->Args({4, 0, 0})
    ->Args({16, 0, 0})
    ->Args({1, 1, 0})
    ->Args({4, 1, 0})
    ->Args({16, 1, 0})
    ->Args({16, 0, 1})
    ->Args({16, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--plugin") == 0) {
      plugin_path = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
