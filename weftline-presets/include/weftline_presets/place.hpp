// Where a preset lives: a factory category or a user folder, and the two collections together.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "weftline_model/preset.hpp"
#include "weftline_presets/shared_store.hpp"

namespace weftline_presets {

// A factory category, or a user folder (none: the top level).
struct Place {
  enum class Kind : uint8_t { Factory, User };
  Kind kind = Kind::User;
  std::optional<std::string> name;  // Factory: the category; User: the folder

  static Place factory(std::string category) { return {Kind::Factory, std::move(category)}; }
  static Place user(std::optional<std::string> folder = std::nullopt) {
    return {Kind::User, std::move(folder)};
  }
  friend bool operator==(const Place&, const Place&) = default;
};

// The user store and the compiled-in presets.
struct PresetSetup {
  SharedStore store;
  std::span<const weftline_model::FactoryPreset> factory;
};

}  // namespace weftline_presets
