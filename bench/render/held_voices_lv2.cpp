// Real-time factor of the built LV2 bundle's PolyZorbel.so, taken as bench_render_held takes the
// CLAP build's (48 kHz, 512-frame blocks, the default patch, keys 40, 42, 44 ... at velocity 90,
// effects off and on), so the two compare: the LV2 shell should cost no more than the CLAP one.
// Usage: bench_render_held_lv2 [benchmark flags]
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "take.hpp"
#include "weftline_lv2/ports.hpp"
#include "zorbel/params.hpp"

namespace {

using render_bench::BLOCK;
using render_bench::RATE;
using render_bench::TAKE_BLOCKS;
constexpr uint8_t VELOCITY = 90;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bench_render_held_lv2: %s\n", message.c_str());
  std::exit(1);
}

// The loaded bundle binary, a URID map and one activated instance with its ports.
struct Rig {
  std::vector<std::string> uris;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                     auto& all = static_cast<Rig*>(h)->uris;
                     for (std::size_t i = 0; i < all.size(); ++i) {
                       if (all[i] == uri) return static_cast<LV2_URID>(i + 1);
                     }
                     all.emplace_back(uri);
                     return static_cast<LV2_URID>(all.size());
                   }};
  LV2_Feature map_feature{LV2_URID__map, &map};
  const LV2_Feature* features[2] = {&map_feature, nullptr};
  void* library = nullptr;
  const LV2_Descriptor* descriptor = nullptr;
  LV2_Handle instance = nullptr;
  std::vector<uint64_t> atoms = std::vector<uint64_t>(1024, 0);
  std::array<std::vector<float>, 2> out{std::vector<float>(BLOCK), std::vector<float>(BLOCK)};
  std::vector<float> controls;

  explicit Rig(bool effects) {
    library = dlopen(POLYZORBEL_LV2_BUNDLE "/PolyZorbel.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) fail(dlerror());
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
    if (entry == nullptr || (descriptor = entry(0)) == nullptr) fail("no lv2_descriptor");
    instance = descriptor->instantiate(descriptor, RATE, POLYZORBEL_LV2_BUNDLE, features);
    if (instance == nullptr) fail("the plug-in did not instantiate");
    const auto ports = weftline_lv2::control_ports(zorbel::PARAMS);
    for (const auto& port : ports) controls.push_back(zorbel::PARAMS[port.row].default_value);
    for (std::size_t i = 0; i < ports.size(); ++i) {
      const std::string_view name = zorbel::PARAMS[ports[i].row].name;
      if (effects &&
          (name == "Chorus On" || name == "Delay On" || name == "Reverb On" || name == "Limit")) {
        controls[i] = 1.0f;
      }
      descriptor->connect_port(instance, weftline_lv2::FIRST_CONTROL_PORT + uint32_t(i),
                               &controls[i]);
    }
    descriptor->connect_port(instance, weftline_lv2::EVENTS_PORT, atoms.data());
    descriptor->connect_port(instance, weftline_lv2::OUT_LEFT_PORT, out[0].data());
    descriptor->connect_port(instance, weftline_lv2::OUT_RIGHT_PORT, out[1].data());
    descriptor->activate(instance);
    write_notes(0);
    descriptor->run(instance, BLOCK);
  }
  ~Rig() {
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
    dlclose(library);
  }

  // The atom input holding note-ons for `keys` keys at frame 0 (none: an empty sequence).
  void write_notes(int keys) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atoms.data());
    seq->atom.type = map.map(map.handle, LV2_ATOM__Sequence);
    seq->body = {0, 0};
    uint32_t size = sizeof(LV2_Atom_Sequence_Body);
    auto* bytes = reinterpret_cast<uint8_t*>(atoms.data()) + sizeof(LV2_Atom);
    for (int k = 0; k < keys; ++k) {
      auto* event = reinterpret_cast<LV2_Atom_Event*>(bytes + size);
      event->time.frames = 0;
      event->body = {3, map.map(map.handle, LV2_MIDI__MidiEvent)};
      const uint8_t note[3] = {0x90, static_cast<uint8_t>(40 + 2 * k), VELOCITY};
      std::memcpy(event + 1, note, sizeof note);
      size += (sizeof(LV2_Atom_Event) + 3 + 7) & ~7u;
    }
    seq->atom.size = size;
  }

  // One take of `keys` held keys; the instance is reset afterwards so every take starts alike.
  void take(int keys) {
    for (uint64_t b = 0; b < TAKE_BLOCKS; ++b) {
      write_notes(b == 0 ? keys : 0);
      descriptor->run(instance, BLOCK);
      benchmark::DoNotOptimize(out[0][0]);
    }
  }
};

// range(0): held keys (one voice each with the default patch); range(1): 1 with all effects on.
void BM_HeldVoicesLv2(benchmark::State& state) {
  Rig rig(state.range(1) != 0);
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    rig.take(keys);
    state.PauseTiming();
    rig.descriptor->deactivate(rig.instance);
    rig.descriptor->activate(rig.instance);
    state.ResumeTiming();
  }
  render_bench::report_take(state);
}
BENCHMARK(BM_HeldVoicesLv2)
    ->ArgNames({"voices", "fx"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
