// What an open editor costs the host's main thread while the musician does nothing: the built
// PolyZorbel.clap embedded in a real window (needs DISPLAY, e.g. scripts/with-xvfb), its 16 ms
// timer and the display descriptor served by the host library's main loop for two seconds.
// "core_percent" is the main thread's CPU time over the wall time, the loop's own waking
// included; "plugin_percent" is the time spent inside the plug-in's callbacks over the wall time,
// what the editor itself costs. BM_HostWakeFloor is a main thread that only wakes every 16 ms:
// the part of "core_percent" any host pays for a 60 Hz loop. audio:0, idle with the transport
// stopped: nothing changes, so a tick stops after its checks and draws nothing. audio:1, idle in
// a host that keeps processing: an audio thread processes silence in real time, so new scope
// blocks arrive but nothing visible changes. audio:2, playing: the thread processes a held note,
// so the meters and the scope repaint at their poll rate.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "weftline_host/embed.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"

namespace {

using weftline_host::EventList;

constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 256;
constexpr double TAKE_MS = 2000.0;
constexpr double SETTLE_MS = 300.0;  // the first frame drawn, the meters risen

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processes blocks in real time on its own thread, as a host's audio thread does.
class AudioThread {
 public:
  // `first`: the first block's events.
  AudioThread(weftline_host::Plugin& plugin, EventList first)
      : plugin_(plugin), first_(std::move(first)) {
    thread_ = std::thread([this] { run(); });
  }
  ~AudioThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    plugin_.start_processing();
    weftline_host::AudioOut out(2, BLOCK);
    EventList none;
    auto next = std::chrono::steady_clock::now();
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * BLOCK / RATE));
    for (bool start = true; !stop_; start = false) {
      plugin_.process(BLOCK, start ? first_.all() : none.all(), &out);
      next += period;
      std::this_thread::sleep_until(next);
    }
    plugin_.stop_processing();
  }

  weftline_host::Plugin& plugin_;
  EventList first_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

enum Audio : int64_t { STOPPED, SILENT, PLAYING };

// range(0): Audio; range(1): the host's scale.
void BM_EditorMainThread(benchmark::State& state) {
  const auto audio_mode = Audio(state.range(0));
  const double scale = double(state.range(1));
  auto lib = weftline_host::Library::open(POLYZORBEL_CLAP);
  if (!lib) {
    state.SkipWithError(lib.error().c_str());
    return;
  }
  weftline_host::Host host;
  auto created = weftline_host::Plugin::create(**lib, host);
  if (!created) {
    state.SkipWithError(created.error().c_str());
    return;
  }
  auto& plugin = **created;
  const auto* gui = plugin.gui();
  if (!plugin.init() || !plugin.activate(RATE, 1, BLOCK) || !gui ||
      !gui->set_scale(plugin.clap(), scale)) {
    state.SkipWithError("the plug-in did not start");
    return;
  }
  auto opened = weftline_host::HostWindow::open(uint32_t(842 * scale), uint32_t(448 * scale),
                                                "editor idle benchmark");
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  auto& window = **opened;
  const clap_window_t parent = window.clap();
  if (!gui->set_parent(plugin.clap(), &parent)) {
    state.SkipWithError("set_parent failed");
    return;
  }
  {
    std::unique_ptr<AudioThread> audio;
    if (audio_mode != STOPPED) {
      EventList first;
      if (audio_mode == PLAYING) {
        // The default patch decays to silence; with Sustain on the note keeps sounding.
        if (const auto sustain = plugin.param_id_by_name("Sustain")) first.param(0, *sustain, 1.0);
        first.note_on(0, 48, 0.8);
      }
      audio = std::make_unique<AudioThread>(plugin, std::move(first));
    }
    weftline_host::MainLoop loop(host, plugin);
    loop.watch(&window);
    loop.run_for(SETTLE_MS);
    double cpu = 0.0, wall = 0.0, inside = 0.0;
    int ticks = 0, wakes = 0;
    for (auto _ : state) {
      const double cpu0 = thread_cpu_ms(), wall0 = wall_ms(), inside0 = loop.callback_ms;
      const int ticks0 = loop.timer_calls, wakes0 = loop.fd_calls;
      loop.run_for(TAKE_MS);
      cpu += thread_cpu_ms() - cpu0;
      wall += wall_ms() - wall0;
      inside += loop.callback_ms - inside0;
      ticks += loop.timer_calls - ticks0;
      wakes += loop.fd_calls - wakes0;
    }
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["plugin_percent"] = 100.0 * inside / wall;
    state.counters["plugin_us_per_tick"] = ticks > 0 ? 1e3 * inside / ticks : 0.0;
    state.counters["ticks_per_s"] = 1e3 * ticks / wall;
    state.counters["fd_calls_per_s"] = 1e3 * wakes / wall;  // input: none while idle
  }
  gui->destroy(plugin.clap());
}
BENCHMARK(BM_EditorMainThread)
    ->ArgNames({"audio", "scale"})
    ->ArgsProduct({{STOPPED, SILENT, PLAYING}, {1, 2}})
    ->Iterations(1)
    ->Repetitions(5)  // wake-ups on a shared machine vary: the median of five
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A main thread that wakes every 16 ms and does nothing else.
void BM_HostWakeFloor(benchmark::State& state) {
  double cpu = 0.0, wall = 0.0;
  int wakes = 0;
  for (auto _ : state) {
    const double cpu0 = thread_cpu_ms(), wall0 = wall_ms();
    while (wall_ms() - wall0 < TAKE_MS) {
      poll(nullptr, 0, 16);
      ++wakes;
    }
    cpu += thread_cpu_ms() - cpu0;
    wall += wall_ms() - wall0;
  }
  state.counters["core_percent"] = 100.0 * cpu / wall;
  state.counters["ticks_per_s"] = 1e3 * wakes / wall;
}
BENCHMARK(BM_HostWakeFloor)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
