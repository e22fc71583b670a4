// The descriptive lines of a preset text, read without its values: what a host's preset browser
// shows, gathered quickly from many files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "weftline_presets/store.hpp"

namespace weftline_presets {

struct PresetHeader {
  std::string name;
  std::optional<std::string> category;
  std::optional<std::string> author;
  std::optional<std::string> comment;
};

// Reads the lines before the first value line, and a name line after the values only when none
// came before them (reading stops there). Those lines fail as the preset reader fails them (same
// messages); value lines are not read, so a fault in one shows only when the preset is loaded.
Result<PresetHeader> read_preset_header(std::string_view text);

}  // namespace weftline_presets
