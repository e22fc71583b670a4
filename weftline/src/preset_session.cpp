// The editor's preset record: its store, the preset it captures and its pairs in the plug-in state.
#include "weftline/editor/presets.hpp"

#include <algorithm>

namespace weftline {
namespace {

using weftline_presets::Place;

// Keeps the record of the current preset and converts it to and from key and value pairs. A place
// is written as a prefix plus a category or folder name, and on the way back it is matched against
// the presets the session holds. Because of that check, set_presets() has to run before
// restore_pair() for a factory place to survive.
constexpr std::string_view FACTORY_PREFIX = "factory:";
constexpr std::string_view USER_PREFIX = "user:";

std::string place_text(const Place& place) {
  if (place.kind == Place::Kind::Factory) {
    return std::string(FACTORY_PREFIX) + place.name.value_or("");
  }
  // The top level has no folder name and becomes the bare "user:"; a folder "Bass" becomes
  // "user:Bass".
  return std::string(USER_PREFIX) + place.name.value_or("");
}

// A stored place, if it still names one: a factory category this build has, or a user folder.
std::optional<Place> stored_place(std::string_view text, const PresetSession& session) {
  if (text.starts_with(FACTORY_PREFIX)) {
    const std::string_view category = text.substr(FACTORY_PREFIX.size());
    const auto& setup = session.presets;
    if (setup && std::any_of(setup->factory.begin(), setup->factory.end(),
                             [&](const auto& preset) { return preset.category == category; })) {
      return Place::factory(std::string(category));
    }
    return std::nullopt;
  }
  // The bare prefix must be caught before the general case, which would turn it into a folder with
  // an empty name.
  if (text == USER_PREFIX) return Place::user();
  if (text.starts_with(USER_PREFIX))
    return Place::user(std::string(text.substr(USER_PREFIX.size())));
  return std::nullopt;
}

using weftline_model::Preset;

}  // namespace

void PresetSession::set_presets(std::unique_ptr<weftline_presets::PresetStore> store,
                                std::span<const weftline_model::FactoryPreset> factory) {
  presets.emplace(
      weftline_presets::PresetSetup{weftline_presets::SharedStore(std::move(store)), factory});
}

Preset PresetSession::capture(std::string name, const weftline_model::Model& model) const {
  Preset preset = Preset::capture(std::move(name), model.specs(), model.values());
  if (app_version) {
    preset.product = std::string(app_version->product);
    preset.version = std::string(app_version->version);
  }
  preset.comment = comment;
  return preset;
}

std::pair<std::string, std::string> PresetSession::current_text(
    const weftline_model::Model& model) const {
  // A session without a name, as after Init, is shown and captured under INIT_NAME.
  std::string shown = name.value_or(std::string(INIT_NAME));
  std::string text = capture(shown, model).to_text(model.specs());
  return {std::move(shown), std::move(text)};
}

// Absent fields and an unmodified state write no pair, so their absence carries the meaning on
// restore.
void PresetSession::append_pairs(UiPairs& pairs) const {
  if (name) pairs.emplace_back("preset.name", *name);
  if (comment) pairs.emplace_back("preset.comment", *comment);
  if (place) pairs.emplace_back("preset.place", place_text(*place));
  if (modified) pairs.emplace_back("preset.modified", "1");
}

// Needed before restoring over an older record: a missing pair changes nothing, so the old name or
// modified mark would otherwise stay.
void PresetSession::clear_record() {
  name.reset();
  comment.reset();
  place.reset();
  modified = false;
}

bool PresetSession::restore_pair(std::string_view key, std::string_view value) {
  if (key == "preset.name") {
    name = std::string(value);
  } else if (key == "preset.comment") {
    comment = std::string(value);
  } else if (key == "preset.place") {
    // An unrecognised place clears the field, yet the key still counts as handled.
    place = stored_place(value, *this);
  } else if (key == "preset.modified") {
    modified = value == "1";
  } else {
    return false;
  }
  return true;
}

}  // namespace weftline
