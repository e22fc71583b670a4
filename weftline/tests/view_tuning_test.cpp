// The editor's ways to a tuning, driven by raw input and ticks: the program field's right-click
// menu, the file dialog's pick, dropped files, the flash and the field's tooltip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "editor_fixture.hpp"
#include "preset_fixture.hpp"
#include "weftline/view.hpp"
#include "weftline_model/command_binding.hpp"

namespace {

using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::RawEvent;
using Tag = weftline_core::ControlKind::Tag;
namespace fs = std::filesystem;

constexpr ControlId PROGRAM{0};
// The field spans x 172 to 312 and y 11 to 29, so the point (242, 20) that the tests click is its
// centre.
const std::array<Control, 1> CONTROLS = {
    Control{{172, 11, 140, 18}, "program", nullptr, ControlKind::of(Tag::Preset), PROGRAM, {}},
};
const weftline_core::Layout LAYOUT{CONTROLS, {}, 842, 448};
const weftline_core::Raster NO_PICTURE{};

// A reader standing in for a product's: "shift N" plays every key N semitones up, a mapping
// "silent K" silences key K; anything else is refused on line 1.
weftline::Result<weftline::Tuning> shift_reader(weftline::TuningFiles files) {
  weftline::Tuning tuning;
  int shift = 0, silent = -1;
  // sscanf returns the number of values it converted. Text such as "flat" gives 0 and empty text
  // gives EOF, so comparing with 1 refuses both.
  if (std::sscanf(files.scale_text.c_str(), "shift %d", &shift) != 1) {
    return weftline_model::error(files.scale_name + ":1: not a shift");
  }
  // An empty mapping is accepted and leaves silent at -1, which lets a scale load alone. Mapping
  // text that doesn't parse refuses the whole tuning, even when the scale is good.
  if (!files.map_text.empty() && std::sscanf(files.map_text.c_str(), "silent %d", &silent) != 1) {
    return weftline_model::error(files.map_name + ":1: not a silence");
  }
  // Key 0 gets exactly the shift, so "shift 2" gives note[0] == 2.0, the value played() reads
  // back.
  for (int k = 0; k < weftline_bridge::TUNED_KEYS; ++k) tuning.keys.note[k] = k + shift;
  // NaN marks the silenced key. This has to follow the loop, which would otherwise overwrite it
  // with a number.
  if (silent >= 0) tuning.keys.note[silent] = std::nan("");
  tuning.description = "Shift " + std::to_string(shift);
  // Moved only now, because the parsing and the error messages above still read the texts and
  // names.
  tuning.files = std::move(files);
  return tuning;
}

class ViewTuningTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's directories.
  // The destructor removes the directory with everything file() wrote.
  ViewTuningTest() : dir(fs::temp_directory_path() / ("pz-tuning-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
    auto linked = editor_fixture::link();
    // The link has two ends: the test keeps the engine's to see what arrives there, and the editor
    // state takes the other.
    engine = std::make_unique<weftline_bridge::EngineEnd>(std::move(linked.engine));
    std::vector<std::unique_ptr<weftline_model::Binding>> bindings;
    bindings.push_back(std::make_unique<weftline_model::PresetButton>());
    cell.emplace(weftline::EditorState(LAYOUT, editor_fixture::SPECS, std::move(bindings),
                                       std::move(linked.ui)));
    auto state = cell->write();
    state->set_preset_io(io);
    state->set_tuning_reader(shift_reader);
    view = std::make_unique<weftline::EditorView>(
        *cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(NO_PICTURE, weftline_core::FACEPLATE_FILL));
  }
  ~ViewTuningTest() override { fs::remove_all(dir); }

  weftline::EditorState& state() { return *cell->write(); }
  void input(const RawEvent& event) { view->handle(*cell->write(), event); }
  void click(float x, float y, double t, uint8_t button = weftline_core::BUTTON_PRIMARY) {
    input(RawEvent::press(t, x, y, button));
    input(RawEvent::release(t + 1, x, y, button));
  }
  // A right click on the field, then a click on the menu's entry (under the field, 18 units a row).
  void menu_entry(int entry, double t) {
    click(242, 20, t, weftline_core::BUTTON_SECONDARY);
    // A failed ASSERT_EQ returns from this helper only, and the calling test carries on after it.
    ASSERT_EQ(view->panel_count(), 1u);
    // The field's bottom edge is at 11 + 18 = 29, then come a gap of 3 and half a row, 9. Entry 0
    // is therefore clicked at y 41 and entry 1 at y 59.
    click(242, 11 + 18 + 3 + 18 * entry + 9, t + 10);
    EXPECT_EQ(view->panel_count(), 0u);
  }
  std::string file(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the path is handed on.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // The audio side's key 0, as the engine would play it; none: its own tuning.
  std::optional<double> played() {
    (void)engine->take_tuning();
    return engine->tuning() ? std::optional(engine->tuning()->note[0]) : std::nullopt;
  }
  std::optional<std::string> flash() { return state().session().flash; }

  fs::path dir;
  // Shared with the editor state, so a test can queue dialog results in events and count the
  // dialogs asked for.
  std::shared_ptr<preset_fixture::ScriptedIo> io = std::make_shared<preset_fixture::ScriptedIo>();
  std::unique_ptr<weftline_bridge::EngineEnd> engine;
  std::optional<weftline::SharedCell<weftline::EditorState>> cell;
  // Declared after cell, which it was built on, so it is destroyed first.
  std::unique_ptr<weftline::EditorView> view;
};

TEST_F(ViewTuningTest, TheFieldsMenuOpensTheDialogWhosePickIsLoaded) {
  menu_entry(0, 10);
  EXPECT_EQ(io->tuning_picks, 1);
  EXPECT_EQ(played(), std::nullopt);

  // The pick waits in events until the next tick, which is when the file is read and the tuning
  // sent.
  io->events.push_back(weftline_presets::Picked{file("up.scl", "shift 2")});
  view->tick(state(), 100);
  EXPECT_EQ(played(), 2.0);
  EXPECT_EQ(flash(), "Tuning \u201cShift 2\u201d");

  // The text would satisfy the reader, so it is the .txt extension that gets this pick refused.
  // The tuning loaded before stays.
  io->events.push_back(weftline_presets::Picked{file("notes.txt", "shift 5")});
  view->tick(state(), 200);
  EXPECT_EQ(flash(), "Not a tuning: pick a .scl or .kbm file");
  EXPECT_EQ(state().tuning()->description, "Shift 2");
}

TEST_F(ViewTuningTest, EqualTemperamentClearsTheTuningAndTheTooltipNamesIt) {
  EXPECT_EQ(state().describe(PROGRAM), std::nullopt);
  menu_entry(1, 10);
  EXPECT_EQ(flash(), std::nullopt) << "nothing to clear: the entry is dimmed and does nothing";

  // Names and texts are passed directly, without touching the disk. The two empty strings are the
  // mapping's name and text.
  ASSERT_TRUE(state().load_tuning({"up.scl", "shift 3", "", ""}).ok());
  EXPECT_EQ(state().describe(PROGRAM), "Tuning: Shift 3");
  state().session().comment = "warm";
  EXPECT_EQ(state().describe(PROGRAM), "warm\nTuning: Shift 3");
  EXPECT_EQ(played(), 3.0);

  menu_entry(1, 100);
  EXPECT_EQ(played(), std::nullopt);
  EXPECT_FALSE(state().tuning());
  EXPECT_EQ(flash(), "Equal temperament");
  EXPECT_EQ(state().describe(PROGRAM), "warm");
}

TEST_F(ViewTuningTest, DroppedScalesAndMappingsLoadAndBadOnesChangeNothing) {
  // The upper-case extension is still recognised as a mapping, but without a loaded scale there is
  // nothing to apply it to.
  input(RawEvent::drop_files(10, 200, 20, {file("gaps.KBM", "silent 4")}));
  EXPECT_EQ(flash(), "Load a scale (.scl) before its keyboard mapping");
  EXPECT_EQ(played(), std::nullopt);

  input(
      RawEvent::drop_files(20, 200, 20, {file("up.Scl", "shift 1"), file("gaps.kbm", "silent 4")}));
  // The mapping silences key 4 only, so key 0 still shows the shift of 1.
  EXPECT_EQ(played(), 1.0);
  ASSERT_TRUE(state().tuning());
  EXPECT_EQ(state().tuning()->files.scale_name, "up.Scl");
  EXPECT_EQ(state().tuning()->files.map_name, "gaps.kbm");

  // A new scale keeps the mapping; a bad file changes nothing and says why.
  input(RawEvent::drop_files(30, 200, 20, {file("down.scl", "shift -2")}));
  EXPECT_EQ(played(), -2.0);
  EXPECT_EQ(state().tuning()->files.map_name, "gaps.kbm");
  input(RawEvent::drop_files(40, 200, 20, {file("bad.scl", "flat")}));
  EXPECT_EQ(flash(), "Couldn't load the tuning: bad.scl:1: not a shift");
  // played() has already taken the tuning from down.scl, so anything found here could only come
  // from the bad file.
  EXPECT_FALSE(engine->take_tuning()) << "nothing new was sent";
  EXPECT_EQ(state().tuning()->files.scale_name, "down.scl");

  // Files that are not tunings fall through to the preset import, which takes none of these.
  const auto before = flash();
  input(RawEvent::drop_files(50, 200, 20, {file("notes.txt", "shift 9")}));
  EXPECT_EQ(flash(), before);
  EXPECT_EQ(state().tuning()->files.scale_name, "down.scl");
}

TEST_F(ViewTuningTest, WithoutAReaderTheFieldKeepsItsRightClickAndDropsAreNotTunings) {
  // A separate link and state are needed because the fixture's state already has a reader set.
  auto linked = editor_fixture::link();
  std::vector<std::unique_ptr<weftline_model::Binding>> bindings;
  bindings.push_back(std::make_unique<weftline_model::PresetButton>());
  weftline::SharedCell<weftline::EditorState> plain(weftline::EditorState(
      LAYOUT, editor_fixture::SPECS, std::move(bindings), std::move(linked.ui)));
  plain.write()->set_preset_io(io);
  std::unique_ptr<weftline::EditorView> other;
  {
    // The block ends this handle once the view is built, before the calls below ask for handles of
    // their own.
    auto state = plain.write();
    other = std::make_unique<weftline::EditorView>(
        plain, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(NO_PICTURE, weftline_core::FACEPLATE_FILL));
  }
  other->handle(*plain.write(), RawEvent::press(10, 242, 20, weftline_core::BUTTON_SECONDARY));
  other->handle(*plain.write(), RawEvent::release(11, 242, 20, weftline_core::BUTTON_SECONDARY));
  EXPECT_EQ(io->tuning_picks, 0);
  const std::vector<std::string> dropped{file("up.scl", "shift 1")};
  // The name ends in .scl, yet without a reader the state doesn't claim the file and returns
  // false.
  EXPECT_FALSE(plain.write()->load_tuning_files(dropped));
  EXPECT_FALSE(plain.write()->tuning());
}

}  // namespace
