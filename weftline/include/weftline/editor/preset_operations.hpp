// The editor's preset operations: loading, Init, stepping, Random patches, saving and importing.
// They keep the preset record and change the parameters through the parameter session; the editor
// state makes one for each call, so an operation holds nothing between calls.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weftline/editor/param_session.hpp"
#include "weftline/editor/presets.hpp"
#include "weftline_core/input.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_model/result.hpp"
#include "weftline_presets/place.hpp"
#include "weftline_presets/random.hpp"

namespace weftline {

// Main thread only. Failures come back as texts for the flash.
class PresetOperations {
 public:
  PresetOperations(PresetSession& session, ParamSession& params) noexcept
      : session_(session), params_(params) {}

  // Every parameter to its default, then the preset's values, as one undo step; the record
  // takes the preset's name and comment and is unmodified afterwards.
  void load(const weftline_model::Preset& preset);
  // Every parameter to its default; no name, comment or place.
  void init();
  // The previous or next preset of the factory list followed by every user preset.
  weftline_model::Status step(bool forward);
  // Loads a factory preset (by category and name) or a user preset from the store, as stepping
  // does, and makes its place the current one.
  weftline_model::Status load_entry(const weftline_presets::Place& place, const std::string& name);
  // A random patch from a fresh seed (another flavour than last time, more often than not).
  void randomise();
  void randomise_seeded(weftline_presets::Seed seed);

  // Saves the current values into the user store and makes that the current preset's place.
  weftline_model::Status write_user_preset(std::string_view name,
                                           std::optional<std::string_view> folder);
  // Saves over the current user preset; none when there is no user place to save to.
  std::optional<weftline_model::Status> save_in_place();

  // Loads a preset text from outside (checked against the app version); its name or why not.
  weftline_model::Result<std::string> import_text(std::string_view text);
  // Imports a preset or library text and says how it went in the flash.
  void import_and_flash(std::string_view text);
  // Preset and library files are read and imported, other dropped data goes to the file service.
  // Whether anything was taken.
  bool import_drop(const weftline_core::RawEvent& drop);
  bool import_files(std::span<const std::string> paths);

  // Values went to the link since the last look: outside a load, that modifies the preset.
  void note_values_sent();

 private:
  // The host's newest values, and every change out to the link, each noting what it sent.
  void pump();
  void flush();
  void flash(std::string text) { session_.flash = std::move(text); }

  PresetSession& session_;
  ParamSession& params_;
};

}  // namespace weftline
