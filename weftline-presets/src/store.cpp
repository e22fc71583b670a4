// The default store operations: renaming and moving by copy-then-remove, and new folder names.
#include "weftline_presets/store.hpp"

#include <algorithm>
#include <ostream>

#include "weftline_presets/naming.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {

// Besides printing paths and folders, this code builds the larger store operations out of the
// basic ones. rename() and move_to() check the part that changes and hand both paths to
// relocate(), which reads, writes and then removes. create_folder() picks a name from tree() and
// passes it to add_folder(), so a store that supplies the basic operations gets these as well.
std::ostream& operator<<(std::ostream& out, const PresetPath& path) {
  return out << '"' << path.shown() << '"';
}

// A folder prints as "Leads": {"Bass", "bass"}, and the top level as (top level): {}.
std::ostream& operator<<(std::ostream& out, const Folder& folder) {
  out << (folder.name ? '"' + *folder.name + '"' : std::string("(top level)")) << ": {";
  for (std::size_t i = 0; i < folder.presets.size(); ++i) {
    out << (i ? ", \"" : "\"") << folder.presets[i] << '"';
  }
  return out << '}';
}

Result<std::string> PresetStore::read_checked(const PresetPath& path) const {
  auto text = read(path);
  // The test is for a missing value, so a preset with an empty text is still returned.
  if (!text) return Error{gone_message(path.name)};
  return std::move(*text);
}

Status PresetStore::relocate(const PresetPath& from, const PresetPath& to) {
  // Without this, renaming "A" to " A " would find "A" itself and report the name as taken. It
  // also means that equal paths succeed without a check that the preset exists.
  if (from == to) return Status::success();
  if (read(to)) return weftline_model::error(preset_exists_message(to));
  const auto text = read(from);
  if (!text) return weftline_model::error(no_preset_message(from));
  // Writing comes before removing, so a failed write leaves the original in place. If the removal
  // fails, both copies remain and its error is returned.
  if (Status s = write(to, *text); !s) return s;
  return remove(from);
}

Status PresetStore::rename(const PresetPath& path, std::string_view new_name) {
  auto name = valid_name(new_name);
  if (!name) return Error{name.error()};
  return relocate(path, PresetPath::of(path.folder, std::move(*name)));
}

Status PresetStore::move_to(const PresetPath& path, std::optional<std::string_view> folder) {
  std::optional<std::string> target;
  if (folder) {
    auto f = valid_folder_name(*folder);
    if (!f) return Error{f.error()};
    target = std::move(*f);
  }
  return relocate(path, PresetPath::of(std::move(target), path.name));
}

Result<std::string> PresetStore::create_folder() {
  std::vector<std::string> taken;
  for (const Folder& f : tree()) {
    // Names are compared in lower case, so "new folder 2" also blocks "New Folder 2".
    if (f.name) taken.push_back(weftline_model::to_lower(*f.name));
  }
  const auto is_free = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), weftline_model::to_lower(name)) == taken.end();
  };
  std::string name(NEW_FOLDER_NAME);
  // With n folders, n + 1 candidates always leave one free.
  for (std::size_t n = 2; !is_free(name) && n <= taken.size() + 1; ++n) {
    // With "New Folder" and "new folder 2" taken, n = 2 gives a taken name and n = 3, the last
    // value allowed, gives the free "New Folder 3".
    name = weftline_model::fill("{} {}", NEW_FOLDER_NAME, n);
  }
  if (Status s = add_folder(name); !s) return Error{s.error()};
  return name;
}

}  // namespace weftline_presets
