// The in-memory preset store: an ordered map of folders to ordered maps of names to texts.
#include "weftline_presets/memory_store.hpp"

#include <algorithm>

#include "weftline_presets/naming.hpp"

namespace weftline_presets {

// Presets live in a map from optional folder name to a map from preset name to text, and the key
// without a value stands for the top level. The constructor makes that entry, and renaming or
// removing a folder can't reach it because those look up a key built from a string, so tree() may
// fetch it with at(). Writes and new folder names go through the naming rules and are stored
// trimmed, while lookups and removals take the given name exactly.
MemoryStore::MemoryStore() { folders_[std::nullopt]; }

std::vector<Folder> MemoryStore::tree() const {
  std::vector<std::string> names;
  for (const auto& entry : folders_) {
    if (entry.first) names.push_back(*entry.first);
  }
  // The map's own order isn't the display order: by bytes "Zed" comes before "apple", but a
  // listing shows "apple" first.
  sort_names(names);
  const auto listing = [&](const std::optional<std::string>& name) {
    Folder f{name, {}};
    for (const auto& preset : folders_.at(name)) f.presets.push_back(preset.first);
    sort_names(f.presets);
    return f;
  };
  std::vector<Folder> out;
  // The top level leads the listing whatever the folders are called, and it appears even when it
  // holds nothing.
  out.push_back(listing(std::nullopt));
  for (const std::string& name : names) out.push_back(listing(name));
  return out;
}

std::optional<std::string> MemoryStore::read(const PresetPath& path) const {
  const auto folder = folders_.find(path.folder);
  if (folder == folders_.end()) return std::nullopt;
  const auto preset = folder->second.find(path.name);
  if (preset == folder->second.end()) return std::nullopt;
  return preset->second;
}

Status MemoryStore::write(const PresetPath& path, std::string_view text) {
  auto checked = valid_path(path);
  if (!checked) return Error{checked.error()};
  // Indexing creates a missing folder, so writing to "Leads" in a new store also makes "Leads". A
  // text already under that name is replaced.
  folders_[checked->folder].insert_or_assign(std::move(checked->name), std::string(text));
  return Status::success();
}

Status MemoryStore::remove(const PresetPath& path) {
  const auto folder = folders_.find(path.folder);
  // Erasing the last preset leaves its folder in place, empty.
  if (folder == folders_.end() || folder->second.erase(path.name) == 0) {
    return weftline_model::error(no_preset_message(path));
  }
  return Status::success();
}

Status MemoryStore::add_folder(std::string_view name) {
  auto checked = valid_folder_name(name);
  if (!checked) return Error{checked.error()};
  if (!folders_.try_emplace(*checked).second) {
    return weftline_model::error(folder_exists_message(*checked));
  }
  return Status::success();
}

Status MemoryStore::rename_folder(std::string_view old_name, std::string_view new_name) {
  auto checked = valid_folder_name(new_name);
  if (!checked) return Error{checked.error()};
  const auto old = folders_.find(std::string(old_name));
  if (old == folders_.end()) return weftline_model::error(no_folder_message(old_name));
  // This has to come before the check for a taken name, which would find the folder itself when
  // "Leads" is renamed to " Leads ".
  if (old_name == *checked) return Status::success();
  if (folders_.contains(*checked)) return weftline_model::error(folder_exists_message(*checked));
  // The presets are moved out first because erase() destroys the entry that holds them.
  auto presets = std::move(old->second);
  folders_.erase(old);
  folders_.emplace(std::move(*checked), std::move(presets));
  return Status::success();
}

Status MemoryStore::remove_folder(std::string_view name) {
  if (folders_.erase(std::string(name)) == 0) return weftline_model::error(no_folder_message(name));
  return Status::success();
}

}  // namespace weftline_presets
