// Files dragged from another application (an XDND source) and dropped on the embedded editor of
// the built plug-in reach the editor's import: a preset is loaded into the instance and the host
// hears its values, a library lands in the user presets, anything else is left alone.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "weftline_host/events.hpp"
#include "weftline_presets/library.hpp"
#include "weftline_presets/memory_store.hpp"
#include "window_fixture.hpp"
#include "zorbel/params.hpp"

namespace preset_drop_test {

namespace fs = std::filesystem;
using weftline_host::AnyEvent;
using weftline_host::EventList;
using weftline_host::HostWindow;
using weftline_host::MainLoop;
using weftline_host::OutputEvents;

// The preset's values, by parameter name and value text.
const std::pair<const char*, const char*> PAD_VALUES[] = {
    {"Reso", "80"}, {"Wave", "Square"}, {"Attack", "0.5"}};

uint32_t row_named(std::string_view name) {
  for (uint32_t r = 0; r < zorbel::PARAMS.size(); ++r) {
    if (zorbel::PARAMS[r].name == name) return r;
  }
  ADD_FAILURE() << "no parameter " << name;
  return 0;
}

clap_id id_of(uint32_t row) { return row + 1; }

weftline_model::Preset pad() {
  weftline_model::Preset preset;
  preset.name = "Pad";
  for (const auto& [name, text] : PAD_VALUES) {
    const uint32_t row = row_named(name);
    const auto value = zorbel::PARAMS[row].parse(text);
    EXPECT_TRUE(value.has_value()) << name;
    preset.values.push_back({id_of(row), value.value_or(0.0f)});
  }
  return preset;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PresetDropTest : public EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    if (HasFatalFailure()) return;
    char dir[] = "/tmp/pz-drop-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    // The instance finds its user preset store here, never in the tester's home.
    if (const char* before = std::getenv("XDG_DATA_HOME")) data_home_before = before;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    instance = create(host);
    ASSERT_TRUE(instance->init());
    window = parent();
    ASSERT_TRUE(set_parent(*instance, *window));
    loop.emplace(host, *instance);
    loop->watch(window.get());
    loop->run_for(50);
  }
  void TearDown() override {
    if (instance) gui->destroy(instance->clap());
    if (data_home_before) {
      setenv("XDG_DATA_HOME", data_home_before->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    if (!root.empty()) fs::remove_all(root);
  }

  // Drags `path` from the host's window onto the editor, lets it go, and serves both sides until
  // the drag is over.
  void drop(const fs::path& path) {
    window->drop_files(editor_of(*window), 300, 120, {path.string()});
    ASSERT_TRUE(loop->run_until(
        [&] {
          return window->drop == HostWindow::Drop::Finished ||
                 window->drop == HostWindow::Drop::Refused;
        },
        2000));
    loop->run_for(50);  // a tick: the parameter flush request
  }
  // What the plug-in hands the host in a parameter flush.
  std::vector<AnyEvent> flush(EventList events = {}) {
    OutputEvents out;
    instance->flush(events.all(), &out);
    return out.events;
  }
  static std::optional<double> sent_value(const std::vector<AnyEvent>& out, clap_id id) {
    std::optional<double> value;
    for (const auto& e : out) {
      if (e.header().type != CLAP_EVENT_PARAM_VALUE) continue;
      const auto& v = e.as<clap_event_param_value_t>();
      if (v.param_id == id) value = v.value;
    }
    return value;
  }

  fs::path root;
  std::optional<std::string> data_home_before;
  std::unique_ptr<weftline_host::Plugin> instance;
  std::unique_ptr<HostWindow> window;
  std::optional<MainLoop> loop;
};

TEST_F(PresetDropTest, APresetFileIsLoadedIntoTheInstanceAndTheHostHearsItsValues) {
  // A value the preset does not name: loading a preset starts from the defaults.
  const uint32_t detune = row_named("Detune");
  const float detune_default = zorbel::PARAMS[detune].default_value;
  EventList automation;
  automation.param(0, id_of(detune), detune_default + 10.0);
  flush(automation);
  loop->run_for(50);
  ASSERT_NE(instance->param_value(id_of(detune)), std::optional<double>(detune_default));

  const weftline_model::Preset preset = pad();
  const fs::path file = root / "Pad.PRESET";  // the extension in any letter case
  write_file(file, preset.to_text(zorbel::PARAMS));
  const int flushes_before = host.flush_requests;
  drop(file);
  EXPECT_EQ(window->drop, HostWindow::Drop::Finished);
  EXPECT_GT(host.flush_requests, flushes_before) << "not processing: the host is asked to flush";

  const std::vector<AnyEvent> out = flush();
  for (const auto& v : preset.values) {
    const auto sent = sent_value(out, v.id);
    ASSERT_TRUE(sent.has_value()) << zorbel::PARAMS[v.id - 1].name << " never reached the host";
    EXPECT_NEAR(*sent, v.value, 1e-6) << zorbel::PARAMS[v.id - 1].name;
    EXPECT_EQ(instance->param_value(v.id), sent) << zorbel::PARAMS[v.id - 1].name;
  }
  EXPECT_EQ(sent_value(out, id_of(detune)), std::optional<double>(detune_default));
  EXPECT_EQ(instance->param_value(id_of(detune)), std::optional<double>(detune_default));
}

TEST_F(PresetDropTest, ALibraryLandsInTheUserPresetsAndLeavesTheSoundAlone) {
  weftline_presets::MemoryStore store;
  const weftline_model::Preset preset = pad();
  ASSERT_TRUE(store.add_folder("Pads"));
  ASSERT_TRUE(store.write(weftline_presets::PresetPath::of("Pads", "Warm Pad"),
                          preset.to_text(zorbel::PARAMS)));
  const weftline_presets::LibraryExport library =
      weftline_presets::export_library(store, std::nullopt);
  ASSERT_EQ(library.count, 1u);
  const fs::path file = root / "Shared sounds.presetbank";
  write_file(file, library.text);

  drop(file);
  EXPECT_EQ(window->drop, HostWindow::Drop::Finished);
  const fs::path stored = root / "data" / "Poly-Zorbel" / "presets" / "Pads" / "Warm Pad.preset";
  EXPECT_TRUE(fs::exists(stored)) << stored;
  EXPECT_TRUE(flush().empty()) << "a library import changes no parameter";
}

TEST_F(PresetDropTest, OtherFilesAreLeftAlone) {
  const fs::path file = root / "Notes.txt";  // a preset's text under another name
  write_file(file, pad().to_text(zorbel::PARAMS));
  drop(file);
  EXPECT_TRUE(flush().empty());
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root / "data", ec)) {
    EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " was stored";
  }
}

}  // namespace preset_drop_test
