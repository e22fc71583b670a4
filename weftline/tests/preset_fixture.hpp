// An editor state with a small factory list and a user store, for the preset operations.
#pragma once

#include <array>
#include <deque>
#include <set>

#include "editor_fixture.hpp"
#include "weftline_presets/io.hpp"
#include "weftline_presets/memory_store.hpp"

namespace preset_fixture {

using namespace editor_fixture;

// Level (p1) and Gain (p4) differ between the presets, so every load changes something.
inline constexpr std::array<weftline_model::FactoryPreset, 3> FACTORY = {{
    {"Bass", "Deep", "# weftline preset\nformat = 1\nname = Deep\ncomment = low\np1 = 0.1\n"},
    {"Bass", "Round", "# weftline preset\nformat = 1\nname = Round\np1 = 0.2\np4 = 2\n"},
    {"Pad", "Wide", "# weftline preset\nformat = 1\nname = Wide\np1 = 0.3\np2 = 1\n"},
}};

inline std::string preset_text(std::string_view name, float level) {
  return "# weftline preset\nformat = 1\nname = " + std::string(name) +
         "\np1 = " + weftline_model::format_preset_value(level) + "\n";
}

// A file service whose outcomes the test queues; idle while nothing is queued. It counts the
// tuning dialogs it was asked for.
class ScriptedIo final : public weftline_presets::PresetIo {
 public:
  void export_file(std::string_view, std::string_view) override {}
  void import_file() override {}
  bool pick_tuning_file() override {
    ++tuning_picks;
    return true;
  }
  std::optional<weftline_presets::IoEvent> take_event() override {
    if (events.empty()) return std::nullopt;
    weftline_presets::IoEvent e = std::move(events.front());
    events.pop_front();
    return e;
  }
  bool idle() const override { return events.empty(); }
  std::deque<weftline_presets::IoEvent> events;
  int tuning_picks = 0;
};

// A store whose listing can name presets it cannot read, as when a file vanishes after listing.
class LeakyStore final : public weftline_presets::PresetStore {
 public:
  explicit LeakyStore(std::set<std::string> unreadable) : unreadable_(std::move(unreadable)) {}
  std::vector<weftline_presets::Folder> tree() const override { return inner_.tree(); }
  std::optional<std::string> read(const weftline_presets::PresetPath& path) const override {
    if (unreadable_.contains(path.name)) return std::nullopt;
    return inner_.read(path);
  }
  weftline_model::Status write(const weftline_presets::PresetPath& path, std::string_view text) override {
    return inner_.write(path, text);
  }
  weftline_model::Status remove(const weftline_presets::PresetPath& path) override {
    return inner_.remove(path);
  }
  weftline_model::Status add_folder(std::string_view name) override { return inner_.add_folder(name); }
  weftline_model::Status rename_folder(std::string_view a, std::string_view b) override {
    return inner_.rename_folder(a, b);
  }
  weftline_model::Status remove_folder(std::string_view name) override {
    return inner_.remove_folder(name);
  }

 private:
  weftline_presets::MemoryStore inner_;
  std::set<std::string> unreadable_;
};

class PresetTest : public ::testing::Test {
 protected:
  explicit PresetTest(std::set<std::string> unreadable = {})
      : linked(link()), state(LAYOUT, SPECS, bindings(), std::move(linked.ui)) {
    state.set_presets(std::make_unique<LeakyStore>(std::move(unreadable)), FACTORY);
    state.set_app_version({"Poly-Zorbel", "0.1.7"});
    drain(linked.engine);
  }

  weftline_presets::SharedStore& store() { return state.session().presets->store; }
  void put(std::optional<std::string> folder, std::string name, float level) {
    ASSERT_TRUE(store().write(weftline_presets::PresetPath::of(std::move(folder), name),
                              preset_text(name, level)));
  }
  // A user turn of the Level knob.
  void turn(float level) {
    state.edit([&](weftline_model::Edit& e) {
      e.begin(0);
      e.set(0, level);
      e.end(0);
    });
  }
  std::vector<float> values() const {
    const auto v = state.model().values();
    return {v.begin(), v.end()};
  }

  Linked linked;
  weftline::EditorState state;
};

}  // namespace preset_fixture
