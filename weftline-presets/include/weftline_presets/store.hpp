// User preset stores: the path of a preset, a store listing, and the operations every store offers.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_model/result.hpp"

namespace weftline_presets {

using weftline_model::Error;
using weftline_model::Result;
using weftline_model::Status;

// A preset in a store: its name and its folder (none for the top level).
struct PresetPath {
  std::string name;
  std::optional<std::string> folder;

  static PresetPath of(std::optional<std::string> folder, std::string name) {
    return {std::move(name), std::move(folder)};
  }
  // "folder/name", or the bare name at the top level.
  std::string shown() const { return folder ? *folder + "/" + name : name; }

  friend bool operator==(const PresetPath&, const PresetPath&) = default;
};

// One entry of a store listing: a folder (none for the top level) and its preset names in
// display order.
struct Folder {
  std::optional<std::string> name;
  std::vector<std::string> presets;

  friend bool operator==(const Folder&, const Folder&) = default;
};

// For test failure output.
std::ostream& operator<<(std::ostream& out, const PresetPath& path);
std::ostream& operator<<(std::ostream& out, const Folder& folder);

// The top level as the user sees it; no folder may take this name in any letter case.
inline constexpr std::string_view TOP_LEVEL_NAME = "Uncategorised";
// Base name of folders made by `create_folder`.
inline constexpr std::string_view NEW_FOLDER_NAME = "New Folder";

// A store of user presets: a top level plus named folders, each holding preset texts under unique
// names. Used on the editor's thread only. The last six operations have working defaults built
// on the first seven.
class PresetStore {
 public:
  virtual ~PresetStore() = default;

  // The top level first, then the folders in display order.
  virtual std::vector<Folder> tree() const = 0;
  // The preset text; nothing when missing, unreadable or not UTF-8.
  virtual std::optional<std::string> read(const PresetPath& path) const = 0;
  // Creates or replaces.
  virtual Status write(const PresetPath& path, std::string_view text) = 0;
  virtual Status remove(const PresetPath& path) = 0;
  virtual Status add_folder(std::string_view name) = 0;
  virtual Status rename_folder(std::string_view old_name, std::string_view new_name) = 0;
  // Removes the folder with all its presets.
  virtual Status remove_folder(std::string_view name) = 0;

  // Why the store cannot be used, if it cannot.
  virtual std::optional<std::string> problem() const { return std::nullopt; }
  // The preset text, or why it can't be had in words for the user that name the preset:
  // "“{}” has gone" when it is missing. The default knows no other reason; a store that
  // can tell an unusable preset from a missing one says so.
  virtual Result<std::string> read_checked(const PresetPath& path) const;
  virtual bool exists(const PresetPath& path) const { return read(path).has_value(); }
  // Gives the preset a new name within its folder.
  virtual Status rename(const PresetPath& path, std::string_view new_name);
  // Moves the preset to another folder (none: the top level), keeping its name.
  virtual Status move_to(const PresetPath& path, std::optional<std::string_view> folder);
  // Adds a folder with a free name ("New Folder", "New Folder 2", ...) and gives that name.
  virtual Result<std::string> create_folder();

 protected:
  // Copies the preset at `from` to `to`, then removes `from`; refuses to replace a preset.
  Status relocate(const PresetPath& from, const PresetPath& to);
};

}  // namespace weftline_presets
