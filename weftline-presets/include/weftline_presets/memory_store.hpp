// A preset store kept in memory for the life of the plug-in instance, used when no data
// directory can be determined.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "weftline_presets/store.hpp"

namespace weftline_presets {

class MemoryStore final : public PresetStore {
 public:
  MemoryStore();

  std::vector<Folder> tree() const override;
  std::optional<std::string> read(const PresetPath& path) const override;
  Status write(const PresetPath& path, std::string_view text) override;
  Status remove(const PresetPath& path) override;
  Status add_folder(std::string_view name) override;
  Status rename_folder(std::string_view old_name, std::string_view new_name) override;
  Status remove_folder(std::string_view name) override;

 private:
  // Folder (none: the top level, which always exists) -> preset name -> text.
  std::map<std::optional<std::string>, std::map<std::string, std::string, std::less<>>> folders_;
};

}  // namespace weftline_presets
