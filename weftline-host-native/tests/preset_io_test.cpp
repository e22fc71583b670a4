// The native file dialogs, through a stand-in dialog program first on PATH: a small script that
// records its arguments, can be held open, and then answers as told (a path, a cancel, a crash).
#include "weftline_host_native/preset_io.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "test_files.hpp"
#include "weftline_presets/library.hpp"
#include "weftline_presets/memory_store.hpp"

namespace weftline_host_native {
namespace {

namespace fs = std::filesystem;
using weftline_presets::Exported;
using weftline_presets::Failed;
using weftline_presets::Imported;
using weftline_presets::IoEvent;

const std::string PAD = "# weftline preset\nformat = 1\nname = Pad\np1 = 0.25\n";

using test_files::contents;
using test_files::put;
std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The stand-in: records its arguments and process id, waits while a "hold" file exists, then
// acts on the "mode" file.
std::string stand_in(const fs::path& dir) {
  return "#!/bin/sh\nPATH=/usr/bin:/bin\nd='" + dir.string() +
         "'\n"
         "printf '%s\\n' \"$@\" > \"$d/args\"\necho $$ > \"$d/pid\"\necho call >> \"$d/calls\"\n"
         "while [ -e \"$d/hold\" ]; do sleep 0.01; done\n"
         "case $(cat \"$d/mode\") in\n"
         "  pick) cat \"$d/answer\"; echo; exit 0;;\n"
         "  cancel) exit 1;;\n"
         "  crash) kill -SEGV $$;;\n"
         "  silent) exit 0;;\n"
         "  broken) exit 5;;\n"
         "esac\n";
}

class PresetIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // string literal.
    char name[] = "/tmp/pz-dialog-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
    // Open to all: one test runs the dialog as an unprivileged user.
    fs::permissions(dir, fs::perms::all);
    fs::create_directory(dir / "bin");
    fs::permissions(dir / "bin", fs::perms::all);
    install("zenity");
    // Kept for TearDown. PATH is then replaced, not extended, so a real dialog program on the
    // machine is never started.
    old_path = std::getenv("PATH");
    ::setenv("PATH", (dir / "bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    fs::permissions(dir, fs::perms::all);
    // Files cannot be removed from a folder without write permission, so the locked one is opened
    // up before remove_all.
    if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::all);
    fs::remove_all(dir);
  }

  // Writes the same script under the given program name, readable and executable for other users
  // too, since one test may run it as another user.
  void install(const std::string& program) {
    const fs::path script = dir / "bin" / program;
    put(script, stand_in(dir));
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  // The next dialog answers this way.
  void answer(const std::string& mode, const std::string& path = "") {
    // Both files stay until they are written again, so every later dialog gives the same answer.
    // Tests use this to import the file they have just exported.
    put(dir / "mode", mode);
    put(dir / "answer", path);
  }
  // Polls as the editor's tick does, until an event comes or the dialog closes without one.
  static std::optional<IoEvent> next_event(NativePresetIo& io) {
    // The deadline keeps a dialog that hangs from hanging the whole run: it becomes a test failure
    // instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      // The event is asked for before the open state, so one that comes as the dialog closes is
      // returned and not taken for a cancel.
      if (auto event = io.take_event()) return event;
      if (!io.dialog_open()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the dialog never answered";
    return std::nullopt;
  }
  // Waits until the stand-in has started `n` times.
  void wait_for_calls(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Returns as soon as the count is reached. On a timeout the loop just ends, and the assertion
    // below reports the count it found.
    while (lines(dir / "calls").size() < n && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(lines(dir / "calls").size(), n);
  }

  fs::path dir;
  std::string old_path;
};

TEST_F(PresetIoTest, ATuningFileIsPickedByPathForTheEditorToRead) {
  NativePresetIo io(77);
  // This file is never created: the pick hands over the path without opening it.
  const std::string picked = (dir / "nineteen.scl").string();
  answer("pick", picked);
  ASSERT_TRUE(io.pick_tuning_file());
  EXPECT_EQ(next_event(io), IoEvent{weftline_presets::Picked{picked}});
  // The id given to the constructor, 77, comes back as the window that the dialog attaches to.
  EXPECT_EQ(lines(dir / "args"),
            (std::vector<std::string>{"--file-selection", "--title=Load Tuning",
                                      "--file-filter=Scala scale or keyboard mapping | *.scl *.kbm",
                                      "--attach=77"}));
  answer("cancel");
  ASSERT_TRUE(io.pick_tuning_file());
  EXPECT_EQ(next_event(io), std::nullopt) << "cancelled: nothing to load";
}

TEST_F(PresetIoTest, ExportedPresetsAndLibrariesReadBackThroughImport) {
  NativePresetIo io(77);
  answer("pick", (dir / "Pad.preset").string());
  io.export_file("Pad.preset", PAD);
  EXPECT_EQ(next_event(io), IoEvent{Exported{"Pad.preset"}});
  EXPECT_EQ(lines(dir / "args"),
            (std::vector<std::string>{"--file-selection", "--title=Export Preset", "--save",
                                      "--confirm-overwrite", "--filename=Pad.preset",
                                      "--file-filter=Preset | *.preset", "--attach=77"}));
  // No new answer is set, so the dialog picks the file just exported and the import must return
  // the same text.
  io.import_file();
  EXPECT_EQ(next_event(io), IoEvent{Imported{PAD}});
  EXPECT_EQ(lines(dir / "args"),
            (std::vector<std::string>{"--file-selection", "--title=Import Presets",
                                      "--file-filter=Preset or library | *.preset *.presetbank",
                                      "--attach=77"}));

  weftline_presets::MemoryStore mine;
  // One preset in a folder and one at the top level, so the comparison of the trees at the end
  // covers both kinds of place.
  ASSERT_TRUE(mine.write(weftline_presets::PresetPath::of("Keys", "Pad"), PAD));
  ASSERT_TRUE(mine.write(weftline_presets::PresetPath::of(std::nullopt, "Top"), PAD));
  const weftline_presets::LibraryExport library =
      weftline_presets::export_library(mine, std::nullopt);
  answer("pick", (dir / "User presets.presetbank").string());
  io.export_file("User presets.presetbank", library.text);
  EXPECT_EQ(next_event(io), IoEvent{Exported{"User presets.presetbank"}});
  // The arguments come in the same order as in the export above: the title is at index 1 and the
  // filter at index 5. Here the .presetbank ending selects the library wording for both.
  EXPECT_EQ(lines(dir / "args")[1], "--title=Export User Presets");
  EXPECT_EQ(lines(dir / "args")[5], "--file-filter=Preset library | *.presetbank");
  io.import_file();
  const auto imported = next_event(io);
  ASSERT_TRUE(imported && std::holds_alternative<Imported>(*imported));
  const auto parsed = weftline_presets::parse_library(std::get<Imported>(*imported).text);
  ASSERT_TRUE(parsed);
  weftline_presets::MemoryStore theirs;
  weftline_presets::import_library(theirs, *parsed, std::nullopt);
  EXPECT_EQ(theirs.tree(), mine.tree());
}

TEST_F(PresetIoTest, ASecondRequestWhileADialogIsOpenLeavesNoTrace) {
  NativePresetIo io;
  put(dir / "hold", "");
  answer("pick", (dir / "First.preset").string());
  io.export_file("First.preset", "first");
  // Waits for the script to be running and held, so the two requests below surely meet an open
  // dialog.
  wait_for_calls(1);
  io.export_file("Second.preset", "second");
  io.import_file();
  EXPECT_EQ(io.take_event(), std::nullopt);
  fs::remove(dir / "hold");
  EXPECT_EQ(next_event(io), IoEvent{Exported{"First.preset"}});
  EXPECT_EQ(contents(dir / "First.preset"), "first");
  EXPECT_EQ(io.take_event(), std::nullopt);
  // Still one start: the second export and the import were dropped, not queued for later.
  EXPECT_EQ(lines(dir / "calls").size(), 1u);
}

TEST_F(PresetIoTest, ACancelledDialogFreesTheSlotWithoutAnEvent) {
  NativePresetIo io;
  answer("cancel");
  io.export_file("Pad.preset", PAD);
  EXPECT_EQ(next_event(io), std::nullopt);
  // Cancelling leaves no event behind, so the closed dialog is the only sign of it. The export
  // after it shows that a new dialog can start.
  EXPECT_FALSE(io.dialog_open());
  answer("pick", (dir / "Pad.preset").string());
  io.export_file("Pad.preset", PAD);
  EXPECT_EQ(next_event(io), IoEvent{Exported{"Pad.preset"}});
  EXPECT_EQ(lines(dir / "calls").size(), 2u);
}

TEST_F(PresetIoTest, BadAnswersAndUnreadableFilesGiveAMessage) {
  // The byte e9 is an é in Latin-1, but followed by a newline it is not valid UTF-8. The import
  // must refuse the text with the system's message for a bad byte sequence.
  put(dir / "Latin1.preset", "# weftline preset\nname = Caf\xe9\n");
  const struct {
    const char* mode;
    std::string path;
    bool import;
    std::string message;
  } cases[] = {
      {"pick", (dir / "Latin1.preset").string(), true,
       "Couldn't import: Invalid or incomplete multibyte or wide character"},
      {"pick", (dir / "Vanished.preset").string(), true,
       "Couldn't import: No such file or directory"},
      {"pick", (dir / "no such folder" / "Pad.preset").string(), false,
       "Couldn't export: No such file or directory"},
      {"crash", "", true, "Couldn't import: the file dialog crashed (Segmentation fault)"},
      {"silent", "", false, "Couldn't export: the file dialog gave no file name"},
      {"broken", "", true, "Couldn't import: the file dialog failed (exit status 5)"},
  };
  // One object runs through every case, so each failure must also free it for the next request.
  NativePresetIo io;
  for (const auto& c : cases) {
    answer(c.mode, c.path);
    if (c.import) {
      io.import_file();
    } else {
      io.export_file("Pad.preset", PAD);
    }
    EXPECT_EQ(next_event(io), IoEvent{Failed{c.message}}) << c.mode << " " << c.path;
    EXPECT_FALSE(io.dialog_open());
  }
}

TEST_F(PresetIoTest, ExportIntoAReadOnlyFolderSaysPermissionDenied) {
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  answer("pick", (dir / "locked" / "Pad.preset").string());
  // Root writes anywhere, so the export runs in a child process as an unprivileged user.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The child inherits the changed PATH and the prepared answer, and sends the message it got back
  // through the pipe, since its memory is not shared with the test.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // The group is dropped first, because after setuid the process no longer has the right to
    // change it. Exit status 2 means that dropping failed; a run that is not root skips both
    // calls.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::string message = "no event";
    {
      // Lives in an inner block so that its destructor runs: _exit ends the child without
      // unwinding, which also keeps it from going on into the test runner's own code.
      NativePresetIo io;
      io.export_file("Pad.preset", PAD);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < end) {
        if (auto event = io.take_event()) {
          message = std::holds_alternative<Failed>(*event) ? std::get<Failed>(*event).message
                                                           : "not a failure";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    const ssize_t written = ::write(fds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 3);
  }
  ::close(fds[1]);
  std::string message;
  char buf[256];
  // read returns 0 only when every write end is closed, so the parent closes its own copy before
  // this loop; otherwise it would wait forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tells a child that could not do its part (status 2 or 3, or a signal) from one that reported
  // the wrong message.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(message, "Couldn't export: Permission denied");
  EXPECT_FALSE(fs::exists(dir / "locked" / "Pad.preset"));
}

TEST_F(PresetIoTest, WithoutADialogProgramTheRequestSaysWhatToInstall) {
  fs::remove(dir / "bin" / "zenity");
  NativePresetIo io;
  io.import_file();
  EXPECT_FALSE(io.dialog_open());
  // The failure is ready at once, without a dialog ever opening, and the second call shows that it
  // is delivered only once.
  EXPECT_EQ(io.take_event(), IoEvent{Failed{std::string(NO_DIALOG)}});
  EXPECT_EQ(io.take_event(), std::nullopt);
}

TEST_F(PresetIoTest, KdialogServesWhenZenityIsMissing) {
  fs::remove(dir / "bin" / "zenity");
  install("kdialog");
  NativePresetIo io(5);
  // A name that starts with a dash could be read as an option. The dialog therefore gets
  // ./-x.preset, while the event keeps the plain name.
  answer("pick", (dir / "-x.preset").string());
  io.export_file("-x.preset", PAD);
  EXPECT_EQ(next_event(io), IoEvent{Exported{"-x.preset"}});
  EXPECT_EQ(lines(dir / "args"),
            (std::vector<std::string>{"--title", "Export Preset", "--getsavefilename",
                                      "./-x.preset", "Preset (*.preset)", "--attach", "5"}));
}

// The descriptors this process has open.
std::size_t open_descriptors() {
  std::size_t n = 0;
  // Listing the folder opens a descriptor of its own, which is counted too. It adds the same one
  // to both counts, so comparing them still works.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(PresetIoTest, NoRunLeavesADescriptorOpen) {
  const std::size_t before = open_descriptors();
  {
    NativePresetIo io;
    for (const char* mode : {"pick", "cancel", "crash"}) {
      answer(mode, (dir / "Pad.preset").string());
      io.export_file("Pad.preset", PAD);
      // The result does not matter here; the call only runs the dialog to its end so that its
      // descriptors can be released.
      next_event(io);
      EXPECT_FALSE(io.dialog_open()) << mode;
    }
    // A program that cannot be executed: the start fails after the pipe was made.
    put(dir / "bin" / "zenity", "not a program\n");
    io.import_file();
    EXPECT_EQ(next_event(io), IoEvent{Failed{"Couldn't import: couldn't start the file dialog: "
                                             "Exec format error"}});
    // And one still open when the editor closes.
    install("zenity");
    put(dir / "hold", "");
    io.export_file("Pad.preset", PAD);
    // Three runs from the loop and this one. The program that could not be executed never reached
    // the line that adds to the calls file.
    wait_for_calls(4);
  }
  // Counted after the block, when the destructor has also dealt with the dialog still held open.
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(PresetIoTest, ClosingTheEditorClosesItsDialog) {
  // Holds the script in its loop, so the dialog is still unanswered when the editor object is
  // destroyed.
  put(dir / "hold", "");
  answer("pick", (dir / "Pad.preset").string());
  {
    NativePresetIo io;
    io.export_file("Pad.preset", PAD);
    wait_for_calls(1);
  }
  const pid_t pid = std::stoi(contents(dir / "pid"));
  // Signal 0 sends nothing and only checks that the process exists. A dead child that nobody has
  // waited for still exists in this sense, so a failing call shows that it was reaped as well as
  // ended.
  EXPECT_NE(::kill(pid, 0), 0) << "the dialog is gone (and reaped)";
  EXPECT_FALSE(fs::exists(dir / "Pad.preset"));
}

}  // namespace
}  // namespace weftline_host_native
