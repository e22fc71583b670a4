// Preset libraries: one text carrying many presets and their folders, for moving a whole user
// collection between machines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_presets/store.hpp"
#include "weftline_model/preset.hpp"

namespace weftline_presets {

// First line of every library text.
inline constexpr std::string_view LIBRARY_HEADER = "# weftline preset library";
// The only library version this build reads and writes.
inline constexpr uint32_t LIBRARY_VERSION = 1;

// One preset section: its path as written in the library and its text.
struct LibraryPreset {
  PresetPath path;
  std::string text;

  friend bool operator==(const LibraryPreset&, const LibraryPreset&) = default;
};

struct Library {
  // Folders declared without presets ("[Folder/]" sections), in file order.
  std::vector<std::string> folders;
  // One entry per preset section, in file order.
  std::vector<LibraryPreset> presets;
  std::optional<std::string> product;
  std::optional<std::string> version;
};

struct LibraryExport {
  std::string text;
  std::size_t count = 0;  // presets written
};

struct LibraryImport {
  std::vector<std::string> skipped;  // one message per item not imported, in processing order
  std::size_t imported = 0;
  std::size_t renamed = 0;  // imported under a changed name because of a clash

  // One line for the user, e.g. "Imported 12 presets (2 renamed, 1 skipped: ...)".
  std::string summary() const;
};

// Whether the text's first non-blank line is the library header (else it may be a single preset).
bool is_library(std::string_view text);

// Reads a library; the preset texts inside are not checked until import.
Result<Library> parse_library(std::string_view text);

// The whole store as a library text. Presets that cannot be read are left out.
LibraryExport export_library(const PresetStore& store,
                             const std::optional<weftline_model::AppVersion>& app);

// Adds the library's folders and presets to the store, renaming on name clashes ("Pad 2") and
// skipping (with a message) whatever cannot be imported. Writes already made stay made.
LibraryImport import_library(PresetStore& store, const Library& library,
                             const std::optional<weftline_model::AppVersion>& app);

}  // namespace weftline_presets
