// Reading a preset's name, category, author and comment lines without its values.
#include "weftline_presets/header.hpp"

#include <algorithm>

#include "weftline_model/message.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_model/preset_lines.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {

Result<PresetHeader> read_preset_header(std::string_view text) {
  PresetHeader header;
  bool named = false;
  bool in_values = false;
  std::size_t number = 0;
  // Lines are taken one at a time so that reading stops where the descriptive lines end.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    const std::string_view part = weftline_model::comment_free(line);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      if (in_values) continue;
      return Error{
          weftline_model::fill("line {}: expected `key = value`, found \"{}\"", number, part)};
    }
    const std::string_view key = weftline_model::trim_space(part.substr(0, eq));
    // Text fields take everything after the "=", so a "#" inside a name or comment is kept.
    const auto whole_value = [&] {
      return std::string(weftline_model::trim_space(line.substr(line.find('=') + 1)));
    };
    if (key == "name") {
      header.name = whole_value();
      named = true;
      continue;
    }
    if (key.size() >= 2 && key.front() == 'p' && weftline_model::parse_u32(key.substr(1))) {
      // The values follow the descriptive lines; past them only a late name line matters.
      if (named) break;
      in_values = true;
      continue;
    }
    if (in_values) continue;
    if (key == "category") {
      header.category = whole_value();
    } else if (key == "author") {
      header.author = whole_value();
    } else if (key == "comment") {
      header.comment = whole_value();
    } else if (key == "format") {
      const std::string_view value = weftline_model::trim_space(part.substr(eq + 1));
      if (weftline_model::parse_u32(value) != weftline_model::PRESET_FORMAT) {
        return Error{weftline_model::fill(
            "line {}: preset format \"{}\" is not supported (this build reads format {})", number,
            value, weftline_model::PRESET_FORMAT)};
      }
    } else if (key != "product" && key != "version") {
      return Error{weftline_model::fill(
          "line {}: unknown key \"{}\" (expected `format`, `product`, `version`, `name`, "
          "`category`, `author`, `comment` or `p<id>`)",
          number, key)};
    }
  }
  if (!named) return Error{"no `name = ...` line"};
  return header;
}

}  // namespace weftline_presets
