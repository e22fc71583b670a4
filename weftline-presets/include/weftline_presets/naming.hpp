// Naming rules for presets and folders, the messages that go with them, and display order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "weftline_presets/store.hpp"
#include "weftline_presets/text_file.hpp"

namespace weftline_presets {

// The trimmed name, or why it can't name a preset: empty, or holding "/", "\", ":" or a control
// character, or starting with "." (so a name never leaves its folder or hides its file).
Result<std::string> valid_name(std::string_view text);
// The same rules for folders; in addition the top level's own name is refused.
Result<std::string> valid_folder_name(std::string_view text);
// Both parts trimmed and checked, the folder first.
Result<PresetPath> valid_path(const PresetPath& path);

// Display order: by lower-case form (full Unicode lower-casing) byte by byte, ties by the names
// themselves byte by byte.
bool display_less(std::string_view a, std::string_view b);
// Sorts the names into display order (stable).
void sort_names(std::vector<std::string>& names);

// Messages shared by the stores.
std::string no_folder_message(std::string_view folder);
std::string not_a_folder_message(std::string_view folder);
std::string no_preset_message(const PresetPath& path);
std::string preset_exists_message(const PresetPath& path);
std::string folder_exists_message(std::string_view folder);
// Why a listed preset could not be loaded, naming it: "“{}” has gone" when it is missing, and
// what is wrong with a file that is there but cannot be used (read against MAX_PRESET_BYTES).
std::string gone_message(std::string_view name);
std::string unusable_message(std::string_view name, const TextFileFailure& failure);

}  // namespace weftline_presets
