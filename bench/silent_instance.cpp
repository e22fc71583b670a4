// What a silent PolyZorbel costs a host that keeps calling process, through the built plug-in:
// awake (every block brings a parameter change that wakes it) and asleep (nothing happens, the
// host ignores the sleep answer). A host that honours sleep makes no calls at all.
#include <benchmark/benchmark.h>

#include <memory>

#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"

namespace {

constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 512;

struct Instance {
  std::unique_ptr<weftline_host::Library> library;
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;

  Instance() {
    library = weftline_host::Library::open(POLYZORBEL_CLAP).value();
    plugin = weftline_host::Plugin::create(*library, host).value();
    plugin->init();
    plugin->activate(RATE, 1, BLOCK);
    plugin->start_processing();
  }
};

// range(0): 1 asleep, 0 kept awake.
void BM_SilentInstance(benchmark::State& state) {
  Instance instance;
  weftline_host::Plugin& plugin = *instance.plugin;
  weftline_host::AudioOut out(2, BLOCK);
  const bool asleep = state.range(0) == 1;
  // A note long gone, then the seconds of silence before the engine sleeps.
  weftline_host::EventList note;
  note.note_on(0, 60, 0.8).note_off(100, 60);
  plugin.process(BLOCK, note.all(), &out);
  for (int i = 0; i < 4 * static_cast<int>(RATE) / static_cast<int>(BLOCK); ++i) {
    plugin.process(BLOCK, nullptr, &out);
  }
  // The depth of a matrix slot that is off: a change that wakes the engine and moves nothing.
  const clap_id idle_depth = *plugin.param_id_by_name("Mod 8 Depth");
  weftline_host::EventList wake[2];
  wake[0].param(0, idle_depth, 0.25);
  wake[1].param(0, idle_depth, 0.5);
  int sleeps = 0;
  int n = 0;
  for (auto _ : state) {
    const clap_input_events_t* in = asleep ? nullptr : wake[++n & 1].all();
    sleeps += plugin.process(BLOCK, in, &out) == CLAP_PROCESS_SLEEP;
    benchmark::DoNotOptimize(out.data[0].data());
  }
  state.counters["slept"] = benchmark::Counter(sleeps, benchmark::Counter::kAvgIterations);
  state.counters["x_realtime"] =
      benchmark::Counter(BLOCK / RATE, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SilentInstance)->ArgName("asleep")->Arg(0)->Arg(1);

}  // namespace
