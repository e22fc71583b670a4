// libFuzzer target: reading arbitrary bytes as a preset library and importing it into a memory store.
//
// Run with scripts/fuzz library [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "weftline_presets/library.hpp"
#include "weftline_presets/memory_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)weftline_presets::is_library(text);
  const auto library = weftline_presets::parse_library(text);
  if (!library) return 0;
  weftline_presets::MemoryStore store;
  const weftline_model::AppVersion app{"Poly-Zorbel", "0.1.7"};
  const weftline_presets::LibraryImport report =
      weftline_presets::import_library(store, *library, app);
  (void)report.summary();
  // Whatever was imported exports into a library that reads back with the same presets.
  const weftline_presets::LibraryExport out = weftline_presets::export_library(store, app);
  if (out.count != report.imported) std::abort();
  const auto again = weftline_presets::parse_library(out.text);
  if (!again || again->presets.size() != out.count) std::abort();
  return 0;
}
