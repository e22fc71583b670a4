// Presets from outside: preset and library texts, dropped files, and the import file checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "preset_fixture.hpp"
#include "weftline_presets/library.hpp"

namespace {

using weftline_presets::is_import_file;
using weftline_presets::LIBRARY_HEADER;
using namespace preset_fixture;
using weftline_presets::Place;
using weftline_presets::PresetPath;
namespace fs = std::filesystem;

// The product matches the one the fixture sets, so only the version, 0.2.0 against 0.1.7, is the
// reason to refuse it.
const std::string VERSION_020 =
    "# weftline preset\nformat = 1\nname = Later\nproduct = Poly-Zorbel\nversion = 0.2.0\np1 = "
    "0.9\n";

// Two entries: Bright in the folder Keys, and Dark with no folder in its heading, which puts it at
// the top level of the store.
std::string library_text() {
  return std::string(LIBRARY_HEADER) +
         "\nlibrary = 1\n\n[Keys/Bright]\n# weftline preset\nformat = 1\nname = Bright\np1 = 0.8\n"
         "\n[Dark]\n# weftline preset\nformat = 1\nname = Dark\np1 = 0.1\n";
}

class ImportTest : public PresetTest {
 protected:
  // Moves Level off its default of 0.5 and empties the engine queue, so anything found there later
  // was sent by the import under test.
  ImportTest() {
    turn(0.9f);
    drain(linked.engine);
  }
  // Everything an import failure must leave alone.
  void expect_untouched() {
    EXPECT_EQ(state.model().value(0), 0.9f);
    EXPECT_EQ(state.session().name, std::nullopt);
    EXPECT_TRUE(state.session().modified);
    EXPECT_TRUE(drain(linked.engine).empty());
  }
  // Binary mode keeps the bytes as given, which the Latin-1 case needs. The temporary stream
  // closes at the end of its statement, so the file is complete before its path is returned.
  fs::path file(const std::string& name, const std::string& contents) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files. Tests
    // within one process reuse the name, which works because TearDown removes the directory.
    dir = fs::temp_directory_path() / ("pz-import-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(ImportTest, APresetTextLoadsWithoutAPlace) {
  // A place is set first to show that the import clears it; otherwise Save could overwrite
  // something in Keys.
  state.session().place = Place::user("Keys");
  state.import_and_flash(preset_text("Pad", 0.3f));
  EXPECT_EQ(state.session().flash, "Imported \u201cPad\u201d");
  EXPECT_EQ(state.session().name, "Pad");
  EXPECT_EQ(state.session().place, std::nullopt);
  EXPECT_EQ(state.model().value(0), 0.3f);
  EXPECT_EQ(state.save_preset_in_place(), std::nullopt) << "Save asks for a name";
  EXPECT_TRUE(store().tree().front().presets.empty()) << "an imported preset is not stored";
}

TEST_F(ImportTest, RefusedTextsFlashWhyAndChangeNothing) {
  const struct {
    std::string text;
    std::string flash;
  } cases[] = {
      {"garbage", "Couldn't import: line 1: expected `key = value`, found \"garbage\""},
      {VERSION_020,
       "Couldn't import: it was made by Poly-Zorbel 0.2.0; this is 0.1.7, which reads 0.1.x"},
      {std::string(LIBRARY_HEADER) + "\nlibrary = 7\n",
       "Couldn't import: line 2: preset library version \"7\" is not supported (this build reads "
       "version 1)"},
  };
  for (const auto& c : cases) {
    // Cleared each time, so a message left over from the case before can't pass for this one.
    state.session().flash.reset();
    state.import_and_flash(c.text);
    EXPECT_EQ(state.session().flash, c.flash);
    expect_untouched();
  }
  // Only the top level is listed, so the refused library left no folder behind.
  EXPECT_EQ(store().tree().size(), 1u);
}

// Dark is already taken at the top level, so the imported one becomes "Dark 2" and counts as the
// one renamed. The sound being edited stays as it was, unlike with a single preset.
TEST_F(ImportTest, ALibraryGoesIntoTheStoreWithItsSummary) {
  put(std::nullopt, "Dark", 0.5f);
  state.import_and_flash(library_text());
  EXPECT_EQ(state.session().flash, "Imported 2 presets (1 renamed)");
  EXPECT_TRUE(store().exists(PresetPath::of("Keys", "Bright")));
  EXPECT_TRUE(store().exists(PresetPath::of(std::nullopt, "Dark 2")));
  expect_untouched();
}

TEST(PresetImportWithoutStore, ALibraryIsRefused) {
  Linked linked = link();
  weftline::EditorState state(LAYOUT, SPECS, bindings(), std::move(linked.ui));
  state.import_and_flash(library_text());
  EXPECT_EQ(state.session().flash, "Couldn't import: this editor keeps no user presets");
}

// Notes.txt holds a valid preset text, so it is the extension that turns it away. Dropped together
// with Pad.PRESET it is passed over and the preset still loads.
TEST_F(ImportTest, DroppedFilesImportByTheirExtension) {
  const fs::path notes = file("Notes.txt", preset_text("Notes", 0.2f));
  EXPECT_FALSE(state.import_drop(weftline_core::RawEvent::drop_files(0, 5, 5, {notes})));
  EXPECT_EQ(state.session().flash, std::nullopt) << "other files are left to the faceplate";
  expect_untouched();

  const fs::path pad = file("Pad.PRESET", preset_text("Pad", 0.3f));
  EXPECT_TRUE(state.import_drop(weftline_core::RawEvent::drop_files(0, 5, 5, {notes, pad})));
  EXPECT_EQ(state.session().flash, "Imported \u201cPad\u201d");
  EXPECT_EQ(state.model().value(0), 0.3f);

  const fs::path bank = file("All.presetbank", library_text());
  EXPECT_TRUE(state.import_files(std::vector<std::string>{bank}));
  EXPECT_EQ(state.session().flash, "Imported 2 presets");
}

TEST_F(ImportTest, UnreadableDroppedFilesFlashTheReason) {
  const fs::path big = dir / "Huge.preset";
  {
    // A sparse file: its size is what a reader would face, without filling the disk.
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 100 << 20 bytes is 100 MB, well over the limit of 64 MB.
    ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
    ::close(fd);
  }
  fs::create_directory(dir / "Folder.preset");
  // The byte \xe9 opens a three-byte sequence in UTF-8, but a newline follows, so the text is
  // malformed. Three of the messages are the C library's own error texts, so these cases depend on
  // its wording.
  const struct {
    fs::path path;
    std::string flash;
  } cases[] = {
      {dir / "Vanished.preset", "Couldn't import: No such file or directory"},
      {file("Latin1.preset", "# weftline preset\nformat = 1\nname = Caf\xe9\n"),
       "Couldn't import: Invalid or incomplete multibyte or wide character"},
      {big, "Couldn't import: the file is larger than 64 MB"},
      {dir / "Folder.preset", "Couldn't import: Is a directory"},
  };
  for (const auto& c : cases) {
    // The result is true although the import fails: the extension claims the file, and the flash
    // reports what went wrong.
    EXPECT_TRUE(state.import_files(std::vector<std::string>{c.path}));
    EXPECT_EQ(state.session().flash, c.flash);
    expect_untouched();
  }
}

// A bare ".preset" counts, though std::filesystem would call that a file name without an
// extension. Only the end of the name matters, so "Pad.preset.txt" is refused.
TEST(ImportFileNames, AcceptPresetAndLibraryExtensionsInAnyCase) {
  for (const char* name : {"Pad.preset", "BANK.PRESETBANK", ".preset", "a.Preset", ".presetbank"}) {
    EXPECT_TRUE(is_import_file(name)) << name;
  }
  for (const char* name :
       {"preset", "Pad.presets", "Pad.txt", "presetbank", "Pad.preset.txt", ""}) {
    EXPECT_FALSE(is_import_file(name)) << name;
  }
}

}  // namespace
