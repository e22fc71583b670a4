// Preset operations that take presets from outside: preset texts, library texts and dropped
// files.
#include "weftline/editor/preset_operations.hpp"

#include <filesystem>

#include "weftline_model/message.hpp"
#include "weftline_presets/library.hpp"

namespace weftline {
namespace {

using weftline_model::fill;
using weftline_model::Preset;
using weftline_presets::import_failed;
using weftline_presets::import_library;
using weftline_presets::is_import_file;
using weftline_presets::is_library;
using weftline_presets::Library;
using weftline_presets::LibraryImport;
using weftline_presets::parse_library;
using weftline_presets::read_import_file;

}  // namespace

// Takes presets from outside into the session or the user store. A single preset text is parsed,
// checked against the running product and version, and loaded as the current preset; a library
// text goes through the same checks but is written to the store, leaving the current values alone.
// Dropped files are read one by one and passed down the same path, and each outcome is flashed to
// the user. Parsing and acceptance come before the load, so a refused text leaves the session as
// it was.
Result<std::string> PresetOperations::import_text(std::string_view text) {
  Result<Preset> parsed = Preset::parse(text);
  if (!parsed) return Error{parsed.error()};
  if (session_.app_version) {
    Status accepted = session_.app_version->accepts(parsed->product, parsed->version);
    if (!accepted) return Error{accepted.error()};
  }
  load(*parsed);
  // load() sets the name but keeps the old place. Without this reset, save_in_place() would write
  // the imported preset into the previous preset's folder.
  session_.place.reset();
  return parsed->name;
}

void PresetOperations::import_and_flash(std::string_view text) {
  if (!is_library(text)) {
    const Result<std::string> name = import_text(text);
    flash(name ? fill("Imported \u201c{}\u201d", *name) : import_failed(name.error()));
    return;
  }
  Result<Library> library = parse_library(text);
  if (!library) return flash(import_failed(library.error()));
  if (session_.app_version) {
    Status accepted = session_.app_version->accepts(library->product, library->version);
    if (!accepted) return flash(import_failed(accepted.error()));
  }
  // Only a library needs the store; a single preset can be imported without one.
  if (!session_.presets) return flash(import_failed("this editor keeps no user presets"));
  const LibraryImport done =
      import_library(session_.presets->store, *library, session_.app_version);
  flash(done.summary());
}

bool PresetOperations::import_drop(const weftline_core::RawEvent& drop) {
  switch (drop.kind) {
    case weftline_core::RawKind::DropFiles:
      return import_files(drop.paths);
    case weftline_core::RawKind::DropData:
      return session_.preset_io && session_.preset_io->import_dropped(drop.items);
    default:
      return false;
  }
}

bool PresetOperations::import_files(std::span<const std::string> paths) {
  bool taken = false;
  for (const std::string& path : paths) {
    if (!is_import_file(std::filesystem::path(path).filename().native())) continue;
    // Set before the read, so a drop whose preset file turns out unreadable still counts as taken
    // and its error is shown.
    taken = true;
    const Result<std::string> text = read_import_file(path);
    if (!text) {
      flash(import_failed(text.error()));
    } else {
      import_and_flash(*text);
    }
  }
  return taken;
}

}  // namespace weftline
