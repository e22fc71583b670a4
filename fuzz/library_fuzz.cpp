// libFuzzer target: reading arbitrary bytes as a preset library and importing it into a memory store.
//
// Run with scripts/fuzz library [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "weftline/library.hpp"
#include "weftline/memory_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)weftline::is_library(text);
  const auto library = weftline::parse_library(text);
  if (!library) return 0;
  weftline::MemoryStore store;
  const weftline_model::AppVersion app{"Poly-Zorbel", "0.1.7"};
  const weftline::LibraryImport report = weftline::import_library(store, *library, app);
  (void)report.summary();
  // Whatever was imported exports into a library that reads back with the same presets.
  const weftline::LibraryExport out = weftline::export_library(store, app);
  if (out.count != report.imported) std::abort();
  const auto again = weftline::parse_library(out.text);
  if (!again || again->presets.size() != out.count) std::abort();
  return 0;
}
