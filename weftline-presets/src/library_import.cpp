// Importing a library into a store: folders matched ignoring case, clashing names numbered,
// every item that cannot be imported reported and skipped.
#include <algorithm>

#include "weftline_presets/library.hpp"
#include "weftline_presets/naming.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {

using weftline_model::fill;
using weftline_model::to_lower;

namespace {

// The store as import sees it: each folder with the lower-cased names of its presets.
struct Entry {
  std::optional<std::string> folder;
  // Holds lower-case forms only and must follow the store: filled from its listing, then extended
  // after each successful write.
  std::vector<std::string> lower_names;

  // Lower-cases only the argument, since the stored names already are.
  bool holds(const std::string& name) const {
    return std::find(lower_names.begin(), lower_names.end(), to_lower(name)) != lower_names.end();
  }
};

class Importer {
 public:
  explicit Importer(PresetStore& store) : store_(store) {
    // The listing is taken once, so later clashes are judged against these entries and not by
    // asking the store again.
    for (const Folder& f : store.tree()) {
      Entry e{f.name, {}};
      for (const std::string& name : f.presets) e.lower_names.push_back(to_lower(name));
      entries_.push_back(std::move(e));
    }
    // Guarantees a top-level entry even if the store lists none. Without it the search in
    // folder_index would return one past the end, and import would index out of range.
    if (std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.folder; })) {
      entries_.insert(entries_.begin(), Entry{});
    }
  }

  // The entry of a folder (none: the top level), made in the store when it has no such folder.
  Result<std::size_t> folder_index(const std::optional<std::string>& folder) {
    if (!folder) {
      return static_cast<std::size_t>(
          std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.folder; }) -
          entries_.begin());
    }
    auto checked = valid_folder_name(*folder);
    if (!checked) return Error{checked.error()};
    // With "Pads" in the store, a library folder "pads" resolves to the existing entry, so no
    // second folder differing only in case is made.
    const std::string lower = to_lower(*checked);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].folder && to_lower(*entries_[i].folder) == lower) return i;
    }
    // The entry is added only once the store has accepted the folder, so a failed call leaves no
    // entry for a folder that isn't there.
    if (Status s = store_.add_folder(*checked); !s) return Error{s.error()};
    entries_.push_back(Entry{std::move(*checked), {}});
    return entries_.size() - 1;
  }

  // Imports one preset; the chosen name, or why it was skipped.
  Result<std::string> import(const LibraryPreset& item,
                             const std::optional<weftline_model::AppVersion>& app) {
    // Name, text and product are checked before folder_index, which may create a folder; a preset
    // refused by these checks therefore leaves no new folder behind.
    auto name = valid_name(item.path.name);
    if (!name) return Error{name.error()};
    auto preset = weftline_model::Preset::parse(item.text);
    if (!preset) return Error{preset.error()};
    if (app) {
      if (Status s = app->accepts(preset->product, preset->version); !s) return Error{s.error()};
    }
    auto index = folder_index(item.path.folder);
    if (!index) return Error{index.error()};
    Entry& entry = entries_[*index];
    std::string chosen = *name;
    // With "Pad" and "Pad 2" held, n = 2 gives "Pad 2", still taken, and n = 3 gives "Pad 3",
    // which is free. The bound is enough: the bare name plus one numbered name per held name is
    // one more candidate than there are names to clash with.
    for (std::size_t n = 2; entry.holds(chosen) && n <= entry.lower_names.size() + 1; ++n) {
      chosen = fill("{} {}", *name, n);
    }
    // Uses the entry's folder, so the store's own spelling wins over the library's. The original
    // text is written, not a re-serialised form of the parsed preset.
    if (Status s = store_.write(PresetPath::of(entry.folder, chosen), item.text); !s) {
      return Error{s.error()};
    }
    // Lets a later item of the same library with this name be numbered instead of replacing the
    // one just written.
    entry.lower_names.push_back(to_lower(chosen));
    return chosen;
  }

 private:
  PresetStore& store_;
  std::vector<Entry> entries_;
};

}  // namespace

LibraryImport import_library(PresetStore& store, const Library& library,
                             const std::optional<weftline_model::AppVersion>& app) {
  LibraryImport report;
  Importer importer(store);
  for (const std::string& folder : library.folders) {
    if (auto index = importer.folder_index(folder); !index) {
      report.skipped.push_back(fill("folder \u201c{}\u201d: {}", folder, index.error()));
    }
  }
  for (const LibraryPreset& item : library.presets) {
    auto chosen = importer.import(item, app);
    if (!chosen) {
      report.skipped.push_back(fill("\u201c{}\u201d: {}", item.path.shown(), chosen.error()));
      continue;
    }
    ++report.imported;
    // Compared with the trimmed name, so losing outer spaces does not count as a rename; only an
    // added number does.
    if (*chosen != weftline_model::trim_space(item.path.name)) ++report.renamed;
  }
  return report;
}

std::string LibraryImport::summary() const {
  std::string out = fill("Imported {} preset{}", imported, imported == 1 ? "" : "s");
  std::vector<std::string> parts;
  if (renamed != 0) parts.push_back(fill("{} renamed", renamed));
  // Only the first message is quoted, to keep the summary to one line; the full list stays in
  // `skipped`.
  if (!skipped.empty()) parts.push_back(fill("{} skipped: {}", skipped.size(), skipped.front()));
  if (!parts.empty()) {
    out += " (";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    out += ")";
  }
  return out;
}

}  // namespace weftline_presets
