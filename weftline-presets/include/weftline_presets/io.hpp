// Presets in and out of files: the file service the editor asks for import and export dialogs,
// the outcomes it hands back, and the checks shared by dialogs and dropped files.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "weftline_presets/store.hpp"

namespace weftline_presets {

// The whole contents of the file the user picked.
struct Imported {
  std::string text;
  friend bool operator==(const Imported&, const Imported&) = default;
};
// The file name (last path component) of the file that was written.
struct Exported {
  std::string file_name;
  friend bool operator==(const Exported&, const Exported&) = default;
};
// A complete message for the user.
struct Failed {
  std::string message;
  friend bool operator==(const Failed&, const Failed&) = default;
};
// The path of a file the user picked for the editor to open itself (a tuning).
struct Picked {
  std::string path;
  friend bool operator==(const Picked&, const Picked&) = default;
};
using IoEvent = std::variant<Imported, Exported, Failed, Picked>;

// Asks the desktop for files. Requests return at once; their outcomes come back later through
// `take_event`, which the editor view polls on every tick. Editor thread only.
class PresetIo {
 public:
  virtual ~PresetIo() = default;

  // Offers to save `text` under a suggested file name; a name ending in ".presetbank" asks for a
  // library file, anything else for a preset file.
  virtual void export_file(std::string_view file_name, std::string_view text) = 0;
  // Offers to pick a preset or library file to import.
  virtual void import_file() = 0;
  // Offers to pick a tuning file (a Scala scale or keyboard mapping); false when this service
  // has no such dialog.
  virtual bool pick_tuning_file() { return false; }
  // Dropped data other than files; whether it was taken.
  virtual bool import_dropped(std::span<const uint32_t> items);
  virtual bool can_share() const { return false; }
  virtual Status share(std::string_view text);
  // The oldest outcome not yet taken; never blocks.
  virtual std::optional<IoEvent> take_event() = 0;
  // True only when take_event certainly has nothing: no dialog running, no outcome queued. The
  // editor's idle ticks skip polling then.
  virtual bool idle() const { return false; }
};

inline constexpr std::string_view PRESET_EXTENSION = "preset";
inline constexpr std::string_view LIBRARY_EXTENSION = "presetbank";
inline constexpr std::string_view SHARE_UNAVAILABLE = "sharing isn't available here";

// Whether a file name (any letter case) ends in ".preset" or ".presetbank".
bool is_import_file(std::string_view name);

// The whole of a regular file as UTF-8 text, or the reason it can't be had (the system's error
// text; a file that is not UTF-8 or larger than MAX_LIBRARY_BYTES, since an import may be either
// kind, is refused with a text saying so).
Result<std::string> read_import_file(const std::string& path);

// "Couldn't import: {}" and "Couldn't export: {}".
std::string import_failed(std::string_view reason);
std::string export_failed(std::string_view reason);

}  // namespace weftline_presets
