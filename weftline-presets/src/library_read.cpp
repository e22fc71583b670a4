// Reading and writing library texts: a header, then one "[folder/name]" section per preset.
#include "weftline_presets/library.hpp"

#include "weftline_presets/naming.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/preset_lines.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {

using weftline_model::fill;
using weftline_model::trim_space;

bool is_library(std::string_view text) {
  for (const std::string_view line : weftline_model::split_lines(text)) {
    const std::string_view trimmed = trim_space(line);
    // The first non-blank line decides alone, and it must equal the header apart from outer white
    // space. A text with only blank lines falls through to false.
    if (!trimmed.empty()) return trimmed == LIBRARY_HEADER;
  }
  return false;
}

namespace {

// A section's text: its lines joined, line feeds at either end removed, one line feed appended.
std::string finish_section(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) return "\n";
  // The tail is cut first because cutting the front would shift the positions. Lines "", "a", ""
  // join to "\na\n", become "\na", then "a", and end as "a\n".
  text.erase(text.find_last_not_of('\n') + 1);
  text.erase(0, first);
  text += '\n';
  return text;
}

// The text between the brackets of a section line, or nothing for any other line. Leading white
// space makes a line ordinary, so preset texts may hold indented bracketed lines.
std::optional<std::string_view> section_of(std::string_view line) {
  line = weftline_model::trim_space_end(line);
  // The size test comes first because front and back need a non-empty line, and the substr below
  // needs two characters to drop.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

}  // namespace

Result<Library> parse_library(std::string_view text) {
  if (!is_library(text)) {
    return Error{fill("not a preset library (its first line isn't \"{}\")", LIBRARY_HEADER)};
  }
  Library library;
  bool versioned = false;
  std::optional<PresetPath> open;
  std::vector<std::string_view> body;
  // Stores the section being read, if there is one, and clears the state for the next. It must run
  // at every section line and once after the loop, or the last preset would be lost. The reset is
  // needed because moving out of `open` leaves it engaged.
  const auto close = [&] {
    if (open) library.presets.push_back({std::move(*open), finish_section(body)});
    open.reset();
    body.clear();
  };
  std::size_t number = 0;
  for (const std::string_view line : weftline_model::split_lines(text)) {
    ++number;
    if (const auto section = section_of(line)) {
      close();
      // Only the first slash splits. "[Pads/Warm]" is preset "Warm" in folder "Pads", "[Solo]" is
      // a top-level preset, "[Pads/]" declares a folder, and "[]" adds nothing. "[Pads/A/B]"
      // yields the name "A/B", which valid_name refuses at import.
      const std::size_t slash = section->find('/');
      std::optional<std::string> folder;
      std::string_view name = *section;
      if (slash != std::string_view::npos) {
        folder = std::string(section->substr(0, slash));
        name = section->substr(slash + 1);
      }
      if (!name.empty()) {
        open = PresetPath::of(std::move(folder), std::string(name));
      } else if (folder) {
        library.folders.push_back(std::move(*folder));
      }
      continue;
    }
    // Tested before the library keys, so a preset's own `product` or `version` line stays in its
    // text. After a "[Pads/]" section nothing is open, and lines are read as library keys again.
    if (open) {
      body.push_back(line);
      continue;
    }
    const std::string_view part = weftline_model::comment_free(line);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    // Without an "=" the whole part becomes the key; the tests on `eq` below then send a bare
    // "library" to the error.
    const std::string_view key = trim_space(part.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? "" : trim_space(part.substr(eq + 1));
    if (eq != std::string_view::npos && key == "library") {
      // A value that is not a number also compares unequal, so it is refused with the same
      // message.
      if (weftline_model::parse_u32(value) != LIBRARY_VERSION) {
        return Error{fill(
            "line {}: preset library version \"{}\" is not supported (this build reads version {})",
            number, value, LIBRARY_VERSION)};
      }
      versioned = true;
    } else if (eq != std::string_view::npos && key == "product") {
      library.product = std::string(value);
    } else if (eq != std::string_view::npos && key == "version") {
      library.version = std::string(value);
    } else {
      return Error{fill("line {}: expected `library = {}` or a `[folder/name]` section, found \"{}\"",
                        number, LIBRARY_VERSION, part)};
    }
  }
  close();
  // Checked only at the end, since the version line may also follow folder-only sections.
  if (!versioned) return Error{std::string("no `library = ...` line")};
  return library;
}

LibraryExport export_library(const PresetStore& store,
                             const std::optional<weftline_model::AppVersion>& app) {
  LibraryExport out;
  out.text = fill("{}\nlibrary = {}\n", LIBRARY_HEADER, LIBRARY_VERSION);
  if (app) out.text += fill("product = {}\nversion = {}\n", app->product, app->version);
  for (const Folder& folder : store.tree()) {
    for (const std::string& name : folder.presets) {
      const PresetPath path = PresetPath::of(folder.name, name);
      const auto text = store.read(path);
      // Skipped before the count is raised, so `count` matches the sections actually written.
      if (!text) continue;
      // The text's trailing white space is replaced by one line feed, and a blank line precedes
      // the next section. parse_library takes that blank line into the preset's body, and
      // finish_section strips it again.
      out.text += fill("\n[{}]\n{}\n", path.shown(), weftline_model::trim_space_end(*text));
      ++out.count;
    }
    // An empty folder has no preset section to carry its name, so it gets a section of its own;
    // the top level has no name and needs none.
    if (folder.name && folder.presets.empty()) out.text += fill("\n[{}/]\n", *folder.name);
  }
  return out;
}

}  // namespace weftline_presets
