// The preset browser's rows: places, entries, their labels and the search.
#include "weftline/browser_rows.hpp"

#include <algorithm>

#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline {
namespace {

using weftline_model::fill;
using weftline_presets::Folder;
using weftline_presets::Place;
using weftline_presets::PresetPath;
using weftline_presets::TOP_LEVEL_NAME;

constexpr std::string_view INDENT = "   ";
constexpr std::string_view FACTORY_HEADER = "FACTORY";
constexpr std::string_view USER_HEADER = "USER";
constexpr std::string_view NEW_FOLDER_ROW = "+ New Folder";

bool has_place(std::span<const PlaceRow> rows, const Place& place) {
  return std::any_of(rows.begin(), rows.end(), [&](const PlaceRow& row) {
    return row.kind == PlaceRow::Kind::Place && row.place == place;
  });
}

}  // namespace

PresetPath path_of(const BrowserEntry& entry) {
  return PresetPath::of(entry.place.name, entry.name);
}

// Both parts must match, since two folders can hold presets of the same name. An unset session
// place matches no entry.
bool is_current(const BrowserEntry& entry, const PresetSession& session) {
  return session.name == entry.name && session.place == entry.place;
}

// With factory categories Bass, Lead, Bass and one user folder Live the rows are FACTORY, Bass,
// Lead, USER, the top level, Live and "+ New Folder". Without factory presets the list begins at
// USER.
std::vector<PlaceRow> place_rows(std::span<const weftline_model::FactoryPreset> factory,
                                 const std::vector<Folder>& tree) {
  std::vector<PlaceRow> rows;
  if (!factory.empty()) {
    rows.push_back(PlaceRow::heading(std::string(FACTORY_HEADER)));
    // Looking back through `seen` keeps categories in order of first appearance, even when a
    // category's presets aren't adjacent. The views borrow their text from `factory`.
    std::vector<std::string_view> seen;
    for (const auto& preset : factory) {
      if (std::find(seen.begin(), seen.end(), preset.category) != seen.end()) continue;
      seen.push_back(preset.category);
      rows.push_back(PlaceRow::of(Place::factory(std::string(preset.category))));
    }
  }
  rows.push_back(PlaceRow::heading(std::string(USER_HEADER)));
  // The top level gets its row even when the tree doesn't list it; the loop below skips the
  // unnamed folder so that it doesn't appear twice.
  rows.push_back(PlaceRow::of(Place::user()));
  for (const Folder& folder : tree) {
    if (folder.name) rows.push_back(PlaceRow::of(Place::user(folder.name)));
  }
  rows.push_back(PlaceRow::new_folder());
  return rows;
}

// Factory presets come first in table order, then the user's. opening_place() takes the first
// entry of a given name, so this order decides which of two equal names wins.
std::vector<BrowserEntry> all_entries(std::span<const weftline_model::FactoryPreset> factory,
                                      const std::vector<Folder>& tree) {
  std::vector<BrowserEntry> entries;
  std::size_t user_count = 0;
  for (const Folder& folder : tree) user_count += folder.presets.size();
  entries.reserve(factory.size() + user_count);
  for (const auto& preset : factory) {
    entries.push_back({std::string(preset.name), Place::factory(std::string(preset.category))});
  }
  // The listing gives the top level first, whatever order the folders come in.
  for (const bool top : {true, false}) {
    for (const Folder& folder : tree) {
      // The first pass (top is true) skips named folders and the second skips unnamed ones, so
      // each folder is listed in exactly one pass.
      if (folder.name.has_value() == top) continue;
      for (const std::string& name : folder.presets) {
        entries.push_back({name, Place::user(folder.name)});
      }
    }
  }
  return entries;
}

// Places and "+ New Folder" are indented under their headings; a place without a name shows as
// TOP_LEVEL_NAME.
std::string place_label(const PlaceRow& row) {
  switch (row.kind) {
    case PlaceRow::Kind::Header:
      return row.header;
    case PlaceRow::Kind::NewFolder:
      return std::string(INDENT) + std::string(NEW_FOLDER_ROW);
    case PlaceRow::Kind::Place:
      break;
  }
  return std::string(INDENT) + row.place.name.value_or(std::string(TOP_LEVEL_NAME));
}

std::string place_name(const Place& place) {
  if (place.kind == Place::Kind::Factory) return fill("Factory · {}", place.name.value_or(""));
  return fill("User · {}", place.name.value_or(std::string(TOP_LEVEL_NAME)));
}

// A search mixes entries from all places, so the label adds where each one lives: "Pluck" in the
// user folder Bass reads "Pluck  ·  User · Bass".
std::string entry_label(const BrowserEntry& entry, bool searching) {
  if (!searching) return entry.name;
  return fill("{}  ·  {}", entry.name, place_name(entry.place));
}

// Names match whatever their letters' case, in any script the lower-case table covers.
std::string search_key(std::string_view typed) {
  return weftline_model::to_lower(weftline_model::trim_space(typed));
}

// Returns indices into `all`, in its order, which hold only while `all` is unchanged. An empty key
// filters by the selected place; any other key searches every place and ignores the selection.
// Only names are lowered here, so the key must already have been through search_key(): "pad" finds
// "Warm Pad", but "Pad" would not.
std::vector<std::size_t> shown_entries(std::span<const BrowserEntry> all, const Place& selected,
                                       std::string_view key) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool keep = key.empty() ? all[i].place == selected
                                  : weftline_model::to_lower(all[i].name).find(key) !=
                                        std::string::npos;
    if (keep) shown.push_back(i);
  }
  return shown;
}

// Tries in turn the current place if it still has a row, the place of the first entry called
// `name`, and the first place among the rows.
Place opening_place(const std::optional<Place>& current, const std::optional<std::string>& name,
                    std::span<const BrowserEntry> all, std::span<const PlaceRow> rows) {
  // A place that has gone since (a folder deleted outside) would open on an empty column.
  if (current && has_place(rows, *current)) return *current;
  if (name) {
    for (const BrowserEntry& entry : all) {
      if (entry.name == *name) return entry.place;
    }
  }
  // The kind test is needed because place_rows() begins with a heading.
  for (const PlaceRow& row : rows) {
    if (row.kind == PlaceRow::Kind::Place) return row.place;
  }
  // Rows from place_rows() hold at least the user top level, so this serves only rows without a
  // single place.
  return Place::user();
}

}  // namespace weftline
