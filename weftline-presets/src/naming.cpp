// Naming rules for presets and folders, store messages, and the display order of names.
#include "weftline_presets/naming.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {

using weftline_model::fill;

namespace {

// Whether a trimmed, non-empty name could escape its folder, hide its file or break a listing.
bool is_unsafe(std::string_view name) {
  // This rule alone also refuses "." and "..". front() needs at least one character, so callers
  // reject an empty name first.
  if (name.front() == '.') return true;
  std::size_t pos = 0;
  while (pos < name.size()) {
    // Decoding moves pos past the character it returns, which is what brings the loop to its end.
    const auto c = weftline_core::decode_utf8(name, pos);
    if (!c) return true;  // not UTF-8: could not be listed back
    if (*c == '/' || *c == '\\' || *c == ':' || *c <= 31 || (*c >= 127 && *c <= 159)) return true;
  }
  return false;
}

}  // namespace

// Callers must store the returned name and not their input, since "  Warm Pad  " comes back as
// "Warm Pad". Trimming comes before the checks, so " .x" is refused for its dot as ".x" is.
Result<std::string> valid_name(std::string_view text) {
  const std::string_view name = weftline_model::trim_space(text);
  if (name.empty()) return weftline_model::error("a preset needs a name");
  if (is_unsafe(name)) {
    return weftline_model::error(
        fill("\"{}\" can't be a preset name (no / \\ : or leading dot)", name));
  }
  return std::string(name);
}

Result<std::string> valid_folder_name(std::string_view text) {
  const std::string_view name = weftline_model::trim_space(text);
  if (name.empty()) return weftline_model::error("a folder needs a name");
  if (is_unsafe(name)) {
    return weftline_model::error(
        fill("\"{}\" can't be a folder name (no / \\ : or leading dot)", name));
  }
  // The root's name is reserved as a folder name in any mix of ASCII case, because a folder called
  // that would look like the top level in messages and listings.
  if (weftline_model::equals_ascii_ignore_case(name, TOP_LEVEL_NAME)) {
    return weftline_model::error(fill("\"{}\" is the root's name; choose another", name));
  }
  return std::string(name);
}

// The folder is checked before the name, so its error is the one returned when both are bad. A
// path without a folder stays at the top level, but a folder that is present and blank is an error
// and doesn't fall back to the top level.
Result<PresetPath> valid_path(const PresetPath& path) {
  std::optional<std::string> folder;
  if (path.folder) {
    auto f = valid_folder_name(*path.folder);
    if (!f) return Error{f.error()};
    folder = std::move(*f);
  }
  auto name = valid_name(path.name);
  if (!name) return Error{name.error()};
  return PresetPath::of(std::move(folder), std::move(*name));
}

// Names are compared in lower case first, and the original bytes only break a tie. "apple"
// therefore comes before "Bass", and "Bass" before "bass", since B is 66 and b is 98. Two names
// are equivalent here only if they are identical, which makes the order of a listing independent
// of the order its names arrived in.
bool display_less(std::string_view a, std::string_view b) {
  const std::string la = weftline_model::to_lower(a);
  const std::string lb = weftline_model::to_lower(b);
  // std::string compares bytes as unsigned values, like memcmp.
  if (const int c = la.compare(lb); c != 0) return c < 0;
  return a.compare(b) < 0;
}

void sort_names(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return display_less(a, b); });
}

std::string no_folder_message(std::string_view folder) { return fill("no folder \"{}\"", folder); }

std::string not_a_folder_message(std::string_view folder) {
  return fill("\"{}\" is not a folder", folder);
}

std::string no_preset_message(const PresetPath& path) {
  return fill("no preset \"{}\"", path.shown());
}

std::string preset_exists_message(const PresetPath& path) {
  return fill("a preset called \"{}\" already exists", path.shown());
}

std::string folder_exists_message(std::string_view folder) {
  return fill("a folder called \"{}\" already exists", folder);
}

std::string gone_message(std::string_view name) { return fill("\u201c{}\u201d has gone", name); }

std::string unusable_message(std::string_view name, const TextFileFailure& failure) {
  // Shown in binary megabytes, the unit the limit is set in.
  constexpr std::size_t MEGABYTE = std::size_t{1} << 20;
  // The message divides with integers, so a limit of one and a half megabytes would be shown as 1
  // MB.
  static_assert(MAX_PRESET_BYTES % MEGABYTE == 0, "the preset limit reads as whole megabytes");
  using Kind = TextFileFailure::Kind;
  switch (failure.kind) {
    // Only this kind uses the failure's code, which holds an errno value and so is looked up in
    // the generic category.
    case Kind::System:
      // A file or folder that vanished after the listing is simply gone.
      if (failure.code == ENOENT || failure.code == ENOTDIR) return gone_message(name);
      return fill("\u201c{}\u201d can't be read: {}", name,
                  std::error_code(failure.code, std::generic_category()).message());
    case Kind::Directory:
    case Kind::NotRegular:
      return fill("\u201c{}\u201d is not a file", name);
    case Kind::TooLarge:
      return fill("\u201c{}\u201d is larger than {} MB", name, MAX_PRESET_BYTES / MEGABYTE);
    // The text for this kind sits after the switch, so the function still returns a string if kind
    // holds a value that isn't listed.
    case Kind::NotUtf8:
      break;
  }
  return fill("\u201c{}\u201d is not UTF-8 text", name);
}

}  // namespace weftline_presets
