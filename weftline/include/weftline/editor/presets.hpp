// The editor's record of the current preset: name, comment, where it lives, whether it was changed,
// the latest preset message, and the store, factory list, file service and random-patch hooks the
// preset operations work with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weftline_model/model.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_model/result.hpp"
#include "weftline_presets/io.hpp"
#include "weftline_presets/place.hpp"
#include "weftline_presets/random.hpp"
#include "weftline_presets/store.hpp"

namespace weftline {

using weftline_model::Error;
using weftline_model::Result;
using weftline_model::Status;

// The editor's part of the plug-in state: (key, value) texts.
using UiPairs = std::vector<std::pair<std::string, std::string>>;

struct PresetSession {
  std::optional<std::string> name;     // absent after Init
  std::optional<std::string> comment;  // written back when saving
  std::optional<weftline_presets::Place>
      place;  // absent for Init, Random patches and imported texts
  // The latest preset message; the program field shows it in place of the name until the view
  // expires it.
  std::optional<std::string> flash;
  bool modified = false;  // edited since the last load
  bool loading = false;   // raised while a preset's values are being applied
  // Set by a load, when every control may have changed; the view takes it to repaint all.
  bool refresh_all = false;
  std::optional<weftline_presets::PresetSetup> presets;  // absent: the editor keeps no user presets
  std::shared_ptr<weftline_presets::PresetIo> preset_io;  // none until a window supplies one
  std::optional<weftline_model::AppVersion> app_version;

  // Random patches: the product's generator and its seed-to-flavour hook (either may be absent),
  // the category and flavour of the last patch, and the state the Random command's seeds come from.
  weftline_presets::RandomSoundFn random = nullptr;
  weftline_presets::SeedFlavourFn flavour = nullptr;
  std::optional<std::string> random_category;  // cleared by every load
  std::optional<uint32_t> last_flavour;
  uint64_t random_state = 0;

  // The name shown and saved for a session without one.
  static constexpr std::string_view INIT_NAME = "Init";

  // The current values as a preset of that name, with the record's comment and the app version.
  weftline_model::Preset capture(std::string name, const weftline_model::Model& model) const;
  // The current preset's name (INIT_NAME without one) and text.
  std::pair<std::string, std::string> current_text(const weftline_model::Model& model) const;

  // The record as pairs of the editor's part of the plug-in state, and back: `clear_record`
  // forgets it, `restore_pair` takes one pair if it is the record's (false for any other key).
  void append_pairs(UiPairs& pairs) const;
  void clear_record();
  bool restore_pair(std::string_view key, std::string_view value);

  // Wraps the store into a shared handle.
  void set_presets(std::unique_ptr<weftline_presets::PresetStore> store,
                   std::span<const weftline_model::FactoryPreset> factory);
};

}  // namespace weftline
