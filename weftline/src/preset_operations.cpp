// Preset operations: loading, Init and stepping through the factory and user presets.
#include "weftline/editor/preset_operations.hpp"

#include <vector>

#include "weftline_model/message.hpp"
#include "weftline_presets/naming.hpp"

namespace weftline {
namespace {

using weftline_model::fill;
using weftline_model::Preset;
using weftline_presets::Folder;
using weftline_presets::gone_message;
using weftline_presets::Place;
using weftline_presets::PresetPath;

// One entry of the stepping list.
struct StepEntry {
  Place place;
  std::string name;
};

// The factory presets in factory order, then every user preset in store listing order.
std::vector<StepEntry> stepping_list(const PresetSession& session) {
  std::vector<StepEntry> list;
  if (!session.presets) return list;
  for (const auto& f : session.presets->factory) {
    list.push_back({Place::factory(std::string(f.category)), std::string(f.name)});
  }
  for (const Folder& folder : session.presets->store.tree()) {
    for (const std::string& name : folder.presets) list.push_back({Place::user(folder.name), name});
  }
  return list;
}

// The text of an entry, or why it can't be had.
Result<std::string> entry_text(const PresetSession& session, const StepEntry& entry) {
  if (entry.place.kind == Place::Kind::Factory) {
    if (session.presets) {
      for (const auto& f : session.presets->factory) {
        if (f.category == entry.place.name && f.name == entry.name) return std::string(f.text);
      }
    }
    return weftline_model::error(gone_message(entry.name));
  }
  if (!session.presets) return weftline_model::error("no presets");
  // The store words its own reason: a file that is there but unusable must not read as gone.
  return session.presets->store.read_checked(PresetPath::of(entry.place.name, entry.name));
}

}  // namespace

void PresetOperations::note_values_sent() {
  if (params_.take_values_sent() && !session_.loading) session_.modified = true;
}

void PresetOperations::pump() {
  params_.pump();
  note_values_sent();
}

void PresetOperations::flush() {
  params_.flush_engine();
  note_values_sent();
}

void PresetOperations::load(const Preset& preset) {
  // Values the host sent before the load are older than it: taken now, the load replaces them;
  // taken at the next pump, they would undo part of it.
  pump();
  session_.random_category.reset();
  session_.comment = preset.comment;
  const std::vector<float> values = preset.values_for(params_.model().specs());
  flush();
  session_.refresh_all = true;
  session_.loading = true;
  {
    weftline_model::Model& model = params_.model();
    // A drag under way (a key stepping presets while the button is held) keeps going from the
    // loaded value: the load's step ends its gesture, a new one takes the rest of the drag.
    std::vector<uint32_t> dragged;
    for (uint32_t row = 0; row < values.size(); ++row) {
      if (model.gesture(row).open()) dragged.push_back(row);
    }
    weftline_model::Edit e = model.edit(weftline_model::EditSource::User);
    e.group([&](weftline_model::Edit& g) {
      for (uint32_t row = 0; row < values.size(); ++row) {
        g.begin(row);
        g.set(row, values[row]);
        g.end(row);
      }
    });
    for (const uint32_t row : dragged) e.begin(row);
  }
  flush();
  session_.loading = false;
  session_.name = preset.name;
  session_.modified = false;
}

void PresetOperations::init() {
  Preset init;
  init.name = std::string(PresetSession::INIT_NAME);
  load(init);
  session_.name.reset();
  session_.place.reset();
}

Status PresetOperations::step(bool forward) {
  const std::vector<StepEntry> list = stepping_list(session_);
  if (list.empty()) return weftline_model::error("No presets yet");
  const std::size_t n = list.size();
  std::optional<std::size_t> current;
  if (session_.place && session_.name) {
    for (std::size_t i = 0; i < n; ++i) {
      if (list[i].place == *session_.place && list[i].name == *session_.name) {
        current = i;
        break;
      }
    }
  }
  const std::size_t next =
      current ? (forward ? (*current + 1) % n : (*current + n - 1) % n) : (forward ? 0 : n - 1);
  return load_entry(list[next].place, list[next].name);
}

Status PresetOperations::load_entry(const Place& place, const std::string& name) {
  const StepEntry entry{place, name};
  const Result<std::string> text = entry_text(session_, entry);
  if (!text) return Error{text.error()};
  Result<Preset> parsed = Preset::parse(*text);
  if (!parsed) return weftline_model::error(fill("\u201c{}\u201d: {}", entry.name, parsed.error()));
  parsed->name = entry.name;  // the store's name wins over the text's own
  load(*parsed);
  session_.place = entry.place;
  return Status::success();
}

}  // namespace weftline
