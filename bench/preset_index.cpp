// A host's preset indexer on the main thread: the factory location, one user preset file, and
// the header-only read a file costs against a full parse. Hosts index hundreds of files at
// start-up, so one file should cost microseconds, the whole factory location well under a
// millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "weftline_clap/preset_discovery.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_presets/header.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

// Four benchmarks of reading presets. The first two build a provider on a stub indexer, whose
// callbacks accept each declaration and keep nothing, then time get_metadata with a receiver that
// counts presets; they differ only in asking for the plug-in location or for a file path. The last
// two leave the provider out and run on the text of the first factory preset, so the gap between
// them is what a parse costs beyond the header.
bool declare_type(const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) {
  return true;
}
bool declare_location(const clap_preset_discovery_indexer_t*,
                      const clap_preset_discovery_location_t*) {
  return true;
}
bool declare_pack(const clap_preset_discovery_indexer_t*,
                  const clap_preset_discovery_soundpack_t*) {
  return true;
}
const void* no_extension(const clap_preset_discovery_indexer_t*, const char*) { return nullptr; }

// Initialised by position, so the order must follow the CLAP struct. The null is indexer_data,
// which none of the callbacks read.
const clap_preset_discovery_indexer_t INDEXER{
    CLAP_VERSION, "bench",          "",           "",          "", nullptr,
    declare_type, declare_location, declare_pack, no_extension};
const clap_preset_discovery_provider_descriptor_t DESCRIPTOR{CLAP_VERSION, "bench.presets", "bench",
                                                             ""};

// Counts what arrives; every other call is accepted and dropped.
const clap_preset_discovery_metadata_receiver_t receiver(int* presets) {
  using R = const clap_preset_discovery_metadata_receiver_t*;
  // Lambdas without captures convert to the plain function pointers CLAP wants, so the counter
  // travels through receiver_data. The int must outlive the receiver.
  return {presets,
          [](R, int32_t, const char*) {},
          [](R r, const char*, const char*) {
            ++*static_cast<int*>(r->receiver_data);
            // True asks the provider to go on describing this preset; false would cut the metadata
            // calls out of the timing.
            return true;
          },
          [](R, const clap_universal_plugin_id_t*) {},
          [](R, const char*) {},
          [](R, uint32_t) {},
          [](R, const char*) {},
          [](R, const char*) {},
          [](R, clap_timestamp, clap_timestamp) {},
          [](R, const char*) {},
          [](R, const char*, const char*) {}};
}

void BM_FactoryLocation(benchmark::State& state) {
  const auto* provider =
      weftline_clap::create_preset_provider(zorbel::PLUGIN, &DESCRIPTOR, &INDEXER);
  int presets = 0;
  const auto r = receiver(&presets);
  for (auto _ : state) {
    // The plug-in location has no path, hence the null. The count runs on over all iterations.
    provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &r);
  }
  benchmark::DoNotOptimize(presets);
  provider->destroy(provider);
}
BENCHMARK(BM_FactoryLocation)->Unit(benchmark::kMicrosecond);

void BM_UserPresetFile(benchmark::State& state) {
  // A preset listing every parameter: the largest a saved preset gets.
  std::vector<float> values;
  for (const auto& spec : zorbel::PARAMS) values.push_back(spec.default_value);
  const auto preset = weftline_model::Preset::capture("Everything", zorbel::PARAMS, values);
  // The process id keeps two runs at the same time from overwriting or removing each other's file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("pz-bench-" + std::to_string(::getpid()) + ".preset");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the provider reads it.
  std::ofstream(file) << preset.to_text(zorbel::PARAMS);
  const auto* provider =
      weftline_clap::create_preset_provider(zorbel::PLUGIN, &DESCRIPTOR, &INDEXER);
  int presets = 0;
  const auto r = receiver(&presets);
  for (auto _ : state) {
    provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), &r);
  }
  benchmark::DoNotOptimize(presets);
  provider->destroy(provider);
  // Only after the loop, as each iteration passes the path again.
  std::filesystem::remove(file);
}
BENCHMARK(BM_UserPresetFile)->Unit(benchmark::kMicrosecond);

void BM_HeaderOnly(benchmark::State& state) {
  const std::string_view text = zorbel::FACTORY_PRESETS[0].text;
  // The text is already in memory, so this figure holds no file access and compares with
  // BM_FullParse, not with BM_UserPresetFile.
  for (auto _ : state) benchmark::DoNotOptimize(weftline_presets::read_preset_header(text));
}
BENCHMARK(BM_HeaderOnly);

void BM_FullParse(benchmark::State& state) {
  const std::string_view text = zorbel::FACTORY_PRESETS[0].text;
  for (auto _ : state) benchmark::DoNotOptimize(weftline_model::Preset::parse(text));
}
BENCHMARK(BM_FullParse);

}  // namespace
