// The editor view's preset side, driven by raw input and ticks: the program field's arrows, Save
// and Save As, file-dialog outcomes, dropped files and the flash text's 1.5 s.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "preset_fixture.hpp"
#include "weftline/dialog.hpp"
#include "weftline/view.hpp"
#include "weftline_model/command_binding.hpp"

namespace {

using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::RawEvent;
using weftline_model::PresetCommand;
using weftline_model::PresetCommandKind;
using weftline_presets::Exported;
using weftline_presets::Failed;
using weftline_presets::Imported;
using weftline_presets::IoEvent;
using weftline_presets::MemoryStore;
using weftline_presets::Place;
using weftline_presets::Seed;
using Tag = weftline_core::ControlKind::Tag;
namespace fs = std::filesystem;

// Each id is also the control's index in CONTROLS and the position of its binding in bindings();
// click() relies on the first. Adding or moving a control means changing all three together.
constexpr ControlId PROGRAM{0};
constexpr ControlId SAVE{1};
constexpr ControlId SAVE_AS{2};
constexpr ControlId INIT{3};
constexpr ControlId RANDOM{4};

const std::array<Control, 5> CONTROLS = {
    Control{{172, 11, 140, 18}, "program", nullptr, ControlKind::of(Tag::Preset), PROGRAM, {}},
    Control{{172, 35, 66, 14}, "save", nullptr, ControlKind::of(Tag::Action), SAVE, {}},
    Control{{246, 35, 66, 14}, "saveas", nullptr, ControlKind::of(Tag::Action), SAVE_AS, {}},
    Control{{320, 35, 40, 14}, "init", nullptr, ControlKind::of(Tag::Action), INIT, {}},
    Control{{370, 35, 40, 14}, "rand", nullptr, ControlKind::of(Tag::Action), RANDOM, {}},
};
const weftline_core::Layout LAYOUT{CONTROLS, {}, 842, 448};
const weftline_core::Raster NO_PICTURE{};

// The order follows the control ids: the program field first, then Save, Save As, Init and Random.
std::vector<std::unique_ptr<weftline_model::Binding>> bindings() {
  std::vector<std::unique_ptr<weftline_model::Binding>> b;
  b.push_back(std::make_unique<weftline_model::PresetButton>());
  b.push_back(std::make_unique<PresetCommand>(PresetCommandKind::Save));
  b.push_back(std::make_unique<PresetCommand>(PresetCommandKind::SaveAs));
  b.push_back(std::make_unique<PresetCommand>(PresetCommandKind::Init));
  b.push_back(std::make_unique<PresetCommand>(PresetCommandKind::Random));
  return b;
}

// An editor view on a state with an in-memory preset store, the factory presets and scripted file
// dialogs. Tests drive it through raw input and ticks with made-up times in milliseconds, so
// nothing waits on a real clock.
class ViewPresetsTest : public ::testing::Test {
 protected:
  ViewPresetsTest() {
    auto linked = editor_fixture::link();
    engine = std::make_unique<weftline_bridge::EngineEnd>(std::move(linked.engine));
    cell.emplace(
        weftline::EditorState(LAYOUT, editor_fixture::SPECS, bindings(), std::move(linked.ui)));
    // The state gets its presets and dialogs before the view is built on it. This write access
    // lasts to the end of the constructor, so nothing in here may ask the cell for a second one.
    auto state = cell->write();
    state->set_presets(std::make_unique<MemoryStore>(), preset_fixture::FACTORY);
    state->set_preset_io(io);
    view = std::make_unique<weftline::EditorView>(
        *cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(NO_PICTURE, weftline_core::FACEPLATE_FILL));
  }

  // For use between view calls only: the write access ends with the return statement, and the
  // reference alone does not hold the state.
  weftline::EditorState& state() { return *cell->write(); }
  // The temporary from write() lives until the end of the full expression, so the state is held
  // for the whole call into the view. tick() works the same way.
  void input(const RawEvent& event) { view->handle(*cell->write(), event); }
  void tick(double now) { view->tick(*cell->write(), now); }
  void click(float x, float y, double t) {
    input(RawEvent::press(t, x, y));
    input(RawEvent::release(t + 1, x, y));
  }
  // Presses the centre of the control. On the program field that opens the browser, so the tests
  // that want an arrow pass coordinates to the other overload.
  void click(ControlId c, double t) {
    const weftline_core::Rect& r = CONTROLS[c.value].rect;
    click(r.x + r.w / 2, r.y + r.h / 2, t);
  }
  std::optional<std::string> flash() { return state().session().flash; }

  std::unique_ptr<weftline_bridge::EngineEnd> engine;
  std::optional<weftline::SharedCell<weftline::EditorState>> cell;
  std::unique_ptr<weftline::EditorView> view;
  // Shared with the state, so a test can queue dialog outcomes after setup. The initialiser here
  // runs before the constructor's body, which passes io on.
  std::shared_ptr<preset_fixture::ScriptedIo> io = std::make_shared<preset_fixture::ScriptedIo>();
};

TEST_F(ViewPresetsTest, TheFieldsArrowsStepAndTheButtonsRunTheirCommands) {
  // The field spans x from 172 to 312, so this lands at 308, 4 units inside its right edge; the
  // left arrow is pressed at 176.
  click(172 + 140 - 4, 20, 10);  // the right arrow
  EXPECT_EQ(state().session().name, "Deep");
  click(172 + 140 - 4, 20, 20);
  EXPECT_EQ(state().session().name, "Round");
  click(172 + 4, 20, 30);  // the left arrow
  EXPECT_EQ(state().session().name, "Deep");
  click(RANDOM, 40);
  EXPECT_EQ(state().session().name, "Random");
  // A random patch gets a name but no place in the store, whereas Init below leaves it without
  // even a name.
  EXPECT_EQ(state().session().place, std::nullopt);
  click(INIT, 50);
  EXPECT_EQ(state().session().name, std::nullopt);
}

TEST_F(ViewPresetsTest, SaveOverAUserPresetFlashesForOneAndAHalfSeconds) {
  // Once written, the patch is a user preset, so Save can write over it without asking for a name;
  // the panel count below checks that.
  ASSERT_TRUE(state().write_user_preset("Pad", std::nullopt));
  tick(1000);
  click(SAVE, 1000);
  EXPECT_EQ(flash(), "Saved \u201cPad\u201d");
  EXPECT_EQ(view->panel_count(), 0u);
  // The press is at 1000 and the release at 1001, so 1.5 s end at 2500 or 2501. The ticks at 2400
  // and 2510 fall on either side of both.
  tick(2400);
  EXPECT_EQ(flash(), "Saved \u201cPad\u201d");
  tick(2510);
  EXPECT_EQ(flash(), std::nullopt);
}

TEST_F(ViewPresetsTest, SaveWithoutAUserPlaceAsksForANameAndSavesIt) {
  // A random patch has no user place, which is what makes Save ask. The fixed seed keeps the patch
  // the same on each run, and the category set next decides the folder expected below.
  state().randomise_preset_seeded(Seed{3});
  state().session().random_category = "Bass";
  click(SAVE, 10);
  ASSERT_EQ(view->panel_count(), 1u);
  // Typing over the proposed name and pressing Enter saves into the folder named after the
  // patch's category.
  for (const char* key : {"W", "a", "r", "m", "Enter"}) input(RawEvent::key_named(30, key, true));
  EXPECT_EQ(view->panel_count(), 0u);
  EXPECT_EQ(state().session().place, Place::user("Bass"));
  EXPECT_EQ(state().session().name, "Warm");
  EXPECT_EQ(flash(), "Saved \u201cWarm\u201d");
  // The patch has a user place by now, so plain Save would have no need to ask; Save As still
  // does.
  click(SAVE_AS, 40);
  EXPECT_EQ(view->panel_count(), 1u);
}

TEST_F(ViewPresetsTest, FileDialogOutcomesReachTheProgramField) {
  const struct {
    IoEvent event;
    std::string flash;
  } cases[] = {
      {Exported{"Pad.preset"}, "Exported \u201cPad.preset\u201d"},
      {Failed{"Couldn't export: Permission denied"}, "Couldn't export: Permission denied"},
      {Imported{preset_fixture::preset_text("Lent", 0.4f)}, "Imported \u201cLent\u201d"},
  };
  // The ticks are 100 ms apart, well within the 1.5 s of a flash, so each outcome has to replace a
  // text that is still showing.
  double now = 0;
  for (const auto& c : cases) {
    // Queued outcomes wait in the scripted dialogs until a tick collects them.
    io->events.push_back(c.event);
    tick(now += 100);
    EXPECT_EQ(flash(), c.flash);
  }
  // The import is the last case, so its name and value are what the state holds after the loop.
  EXPECT_EQ(state().session().name, "Lent");
  EXPECT_EQ(state().model().value(0), 0.4f);
}

TEST_F(ViewPresetsTest, DroppedPresetFilesImportAndOthersFallThrough) {
  const fs::path dir = fs::temp_directory_path() / ("pz-view-drop-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The upper-case extension is deliberate: the ending has to be recognised whatever its case.
  std::ofstream(dir / "Pad.PRESET") << preset_fixture::preset_text("Pad", 0.3f);
  std::ofstream(dir / "Notes.txt") << "notes";
  // The text file is dropped first, while no flash is showing, so an empty flash proves that it
  // was ignored. Both drops land at (200, 20), on the program field.
  input(RawEvent::drop_files(10, 200, 20, {(dir / "Notes.txt").string()}));
  EXPECT_EQ(flash(), std::nullopt);
  input(RawEvent::drop_files(20, 200, 20, {(dir / "Pad.PRESET").string()}));
  EXPECT_EQ(flash(), "Imported \u201cPad\u201d");
  EXPECT_EQ(state().model().value(0), 0.3f);
  fs::remove_all(dir);
}

TEST_F(ViewPresetsTest, EveryOpeningRollsOtherRandomPatches) {
  tick(1234.5);
  const uint64_t mixed = state().session().random_state;
  EXPECT_NE(mixed, 0u);
  tick(2000);
  // A later tick must not mix again, or the sequence of random patches would change while the
  // editor is open.
  EXPECT_EQ(state().session().random_state, mixed) << "only the first tick mixes";
}

TEST_F(ViewPresetsTest, TheProgramFieldOpensTheBrowserWhichStaysOpenWhileLoading) {
  click(172 + 70, 20, 10);  // the middle of the field: browse
  ASSERT_EQ(view->panel_count(), 1u);
  // The browser is centred in the editor: its presets column starts at 161 + 4 + 170 + 4, its
  // first row 3 units below the column's top at 64 + 27.
  click(400, 103, 20);
  // The click at (400, 103) is 61 units into the column starting at 339 and 9 below the first
  // row's top at 94, so it loads the first preset listed.
  EXPECT_EQ(state().session().name, "Deep");
  EXPECT_EQ(view->panel_count(), 1u) << "loading keeps the browser open";
  input(RawEvent::key_named(30, "Escape", true));
  EXPECT_EQ(view->panel_count(), 0u);
}

}  // namespace
