// Preset operations of the editor state: loading, Init, stepping through the factory and user
// presets, and capturing the current values as a preset.
#include <vector>

#include "weftline/editor.hpp"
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

constexpr std::string_view INIT_NAME = "Init";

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

void EditorState::load_preset(const Preset& preset) {
  // Values the host sent before the load are older than it: taken now, the load replaces them;
  // taken at the next pump, they would undo part of it.
  pump();
  session_.random_category.reset();
  session_.comment = preset.comment;
  const std::vector<float> values = preset.values_for(model().specs());
  flush_engine();
  refresh_all_ = true;
  session_.loading = true;
  edit([&](weftline_model::Edit& e) {
    e.group([&](weftline_model::Edit& g) {
      for (uint32_t row = 0; row < values.size(); ++row) {
        g.begin(row);
        g.set(row, values[row]);
        g.end(row);
      }
    });
  });
  session_.loading = false;
  session_.name = preset.name;
  session_.modified = false;
}

void EditorState::init_preset() {
  Preset init;
  init.name = std::string(INIT_NAME);
  load_preset(init);
  session_.name.reset();
  session_.place.reset();
}

Status EditorState::step_preset(bool forward) {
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

Status EditorState::load_entry(const Place& place, const std::string& name) {
  const StepEntry entry{place, name};
  const Result<std::string> text = entry_text(session_, entry);
  if (!text) return Error{text.error()};
  Result<Preset> parsed = Preset::parse(*text);
  if (!parsed) return weftline_model::error(fill("\u201c{}\u201d: {}", entry.name, parsed.error()));
  parsed->name = entry.name;  // the store's name wins over the text's own
  load_preset(*parsed);
  session_.place = entry.place;
  return Status::success();
}

Preset EditorState::capture_preset(std::string name) const {
  Preset preset = Preset::capture(std::move(name), model().specs(), model().values());
  if (session_.app_version) {
    preset.product = std::string(session_.app_version->product);
    preset.version = std::string(session_.app_version->version);
  }
  preset.comment = session_.comment;
  return preset;
}

std::pair<std::string, std::string> EditorState::current_preset_text() const {
  std::string name = session_.name.value_or(std::string(INIT_NAME));
  std::string text = capture_preset(name).to_text(model().specs());
  return {std::move(name), std::move(text)};
}

}  // namespace weftline
