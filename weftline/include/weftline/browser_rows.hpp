// The rows of the preset browser: the places of its left column (factory categories, user folders)
// and the presets of its right column, with their labels and the search over them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "weftline/editor/presets.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_presets/store.hpp"

namespace weftline {

// One row of the places column.
struct PlaceRow {
  enum class Kind : uint8_t { Header, Place, NewFolder };
  Kind kind = Kind::Place;
  std::string header;  // Header only: "FACTORY" or "USER"
  weftline_presets::Place place;  // Place only

  static PlaceRow heading(std::string text) { return {Kind::Header, std::move(text), {}}; }
  static PlaceRow of(weftline_presets::Place place) { return {Kind::Place, {}, std::move(place)}; }
  static PlaceRow new_folder() { return {Kind::NewFolder, {}, {}}; }
  // A user folder (the top level is not one: it cannot be renamed or deleted).
  bool is_user_folder() const {
    return kind == Kind::Place && place.kind == weftline_presets::Place::Kind::User &&
           place.name.has_value();
  }
  friend bool operator==(const PlaceRow&, const PlaceRow&) = default;
};

// One preset of the presets column.
struct BrowserEntry {
  std::string name;
  weftline_presets::Place place;
  friend bool operator==(const BrowserEntry&, const BrowserEntry&) = default;
};

// Where the entry's preset lives in the store (user presets only).
weftline_presets::PresetPath path_of(const BrowserEntry& entry);
// Whether the entry is the preset the editor has loaded.
bool is_current(const BrowserEntry& entry, const PresetSession& session);

// "FACTORY" and its categories in order of first appearance (only with factory presets), then
// "USER", the top level, the store's folders in listing order and "+ New Folder".
std::vector<PlaceRow> place_rows(std::span<const weftline_model::FactoryPreset> factory,
                                 const std::vector<weftline_presets::Folder>& tree);
// Every factory preset in factory order, then every user preset in listing order.
std::vector<BrowserEntry> all_entries(std::span<const weftline_model::FactoryPreset> factory,
                                      const std::vector<weftline_presets::Folder>& tree);

// How a place row reads: headers as they are, places and "+ New Folder" indented.
std::string place_label(const PlaceRow& row);
// A place for people: "Factory · Bass", "User · Drums", "User · Uncategorised".
std::string place_name(const weftline_presets::Place& place);
// The preset's name; while searching, the name and where it lives.
std::string entry_label(const BrowserEntry& entry, bool searching);

// The search as typed, trimmed and lower-cased (ASCII); empty when there is no search.
std::string search_key(std::string_view typed);
// The indices of `all` to show: with a search key, every entry whose lower-cased name contains
// it; otherwise the entries of `selected`.
std::vector<std::size_t> shown_entries(std::span<const BrowserEntry> all,
                                       const weftline_presets::Place& selected,
                                       std::string_view key);

// The place a browser opens on: the editor's place when it has one, else the place of the first
// entry named like the current preset, else the first factory category, else the top level.
weftline_presets::Place opening_place(const std::optional<weftline_presets::Place>& current,
                                      const std::optional<std::string>& name,
                                      std::span<const BrowserEntry> all,
                                      std::span<const PlaceRow> rows);

}  // namespace weftline
