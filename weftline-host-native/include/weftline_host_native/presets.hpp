// The user preset store on disk: one file per preset, one directory per folder, under the
// user's data directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "weftline_presets/store.hpp"

namespace weftline_host_native {

using weftline_model::Result;
using weftline_model::Status;
using weftline_presets::Folder;
using weftline_presets::PresetPath;

// Layout under `root`: top-level preset N is N.preset, preset N of folder F is F/N.preset. Every
// operation looks at the disk afresh, so changes made by other programs show at the next listing.
// Writes go to a hidden temporary file that is flushed to disk and then renamed into place, so a
// preset is never seen half-written. Nothing is written through a folder that leads outside the
// root.
class DirStore final : public weftline_presets::PresetStore {
 public:
  // The root is created the first time an operation needs it.
  explicit DirStore(std::filesystem::path root);

  // The product's store in the user's data directory: $XDG_DATA_HOME/<product>/presets, else
  // $HOME/.local/share/<product>/presets; nothing when neither names an absolute directory.
  static std::optional<DirStore> default_for(std::string_view product);

  const std::filesystem::path& root() const { return root_; }

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  // The preset text, or why it can't be had: the path's own fault, or what keeps the file from
  // being used (gone, unreadable, not a file, too large, not UTF-8), naming the preset. A file
  // past weftline_presets::MAX_PRESET_BYTES is refused on its size, never read.
  Result<std::string> read_checked(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view old_name, std::string_view new_name) override;
  Status remove_folder(std::string_view name) override;
  Status rename(const PresetPath& path, std::string_view new_name) override;
  Status move_to(const PresetPath& path, std::optional<std::string_view> folder) override;

 private:
  // Creates the root if needed; its canonical path.
  Result<std::filesystem::path> prepare_root() const;
  // Whether `dir` (resolved through links) lies inside the root.
  Status check_contained(const std::filesystem::path& dir) const;
  // The directory of an existing folder (a real directory, not a link), checked for containment.
  Result<std::filesystem::path> existing_folder(std::string_view name) const;
  std::filesystem::path dir_of(const std::optional<std::string>& folder) const;
  std::filesystem::path file_of(const PresetPath& path) const;
  // Moves the preset file from `from` to `to` (both already checked).
  Status relocate_file(const PresetPath& from, const PresetPath& to);

  std::filesystem::path root_;
};

}  // namespace weftline_host_native
