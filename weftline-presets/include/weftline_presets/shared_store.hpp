// One preset store shared by the editor state and the preset browser on the editor's thread.
#pragma once

#include <memory>

#include "weftline_core/busy_cell.hpp"
#include "weftline_presets/store.hpp"

namespace weftline_presets {

// A reference-counted handle: copies share the same boxed store. Reading operations take shared
// access, all others exclusive access; a store operation reached from inside another one (a
// programming error) finds the store busy and fails instead of touching it twice.
class SharedStore final : public PresetStore {
 public:
  explicit SharedStore(std::unique_ptr<PresetStore> store);

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view old_name, std::string_view new_name) override;
  Status remove_folder(std::string_view name) override;
  std::optional<std::string> problem() const override;
  Result<std::string> read_checked(const PresetPath& path) const override;
  bool exists(const PresetPath& path) const override;
  Status rename(const PresetPath& path, std::string_view new_name) override;
  Status move_to(const PresetPath& path, std::optional<std::string_view> folder) override;
  Result<std::string> create_folder() override;

  // Whether both handles reach the same store.
  bool shares_with(const SharedStore& other) const { return cell_.shares_with(other.cell_); }

 private:
  weftline_core::BusyCell<std::unique_ptr<PresetStore>> cell_;
};

// Message of an operation that found the store in use.
inline constexpr std::string_view STORE_BUSY = "the preset store is busy";

}  // namespace weftline_presets
