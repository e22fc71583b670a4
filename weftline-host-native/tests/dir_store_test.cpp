// The directory preset store, on a fresh temporary directory per test (never the user's home).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_files.hpp"
#include "weftline_host_native/presets.hpp"
#include "weftline_presets/library.hpp"
#include "weftline_presets/text_file.hpp"

namespace weftline_host_native {
namespace {

namespace fs = std::filesystem;

// Folds a status into one string, so a single EXPECT_EQ checks both success and the exact error
// text, and a mismatch prints the message.
std::string outcome(const Status& s) { return s.ok() ? "ok" : s.error(); }

PresetPath top(std::string name) { return PresetPath::of(std::nullopt, std::move(name)); }
PresetPath in(std::string folder, std::string name) {
  return PresetPath::of(std::move(folder), std::move(name));
}

using test_files::contents;
using test_files::put;
// Every entry under `dir`, relative to it, sorted.
std::vector<std::string> entries(const fs::path& dir) {
  // The iterator also returns hidden files, which is how the tests notice leftover temporaries. It
  // does not descend into linked directories. Its order is unspecified, hence the sort.
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    out.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class DirStoreTest : public ::testing::Test {
 protected:
  // Creates only base. The root and its parent stay missing, so tests can observe whether the
  // store creates them.
  void SetUp() override {
    base = test_files::make_temp_dir("dir_store_test");
    ASSERT_FALSE(base.empty());
    root = base / "Poly-Zorbel" / "presets";
  }
  void TearDown() override { fs::remove_all(base); }

  fs::path base;  // holds the root and places "outside" it
  fs::path root;
  // A placeholder on an empty path, since the real root is known only after SetUp. A test must
  // call s() once before using store directly.
  DirStore store{fs::path()};
  // Points store at the current root and returns it. Presets live on disk, so calling it again
  // loses nothing.
  DirStore& s() {
    store = DirStore(root);
    return store;
  }
};

TEST_F(DirStoreTest, WritesCreateRootFolderAndFile) {
  EXPECT_FALSE(fs::exists(root));
  // A missing root lists as a single unnamed folder with no presets, not as an error.
  EXPECT_EQ(s().tree(), (std::vector<Folder>{{std::nullopt, {}}}));  // listing creates nothing
  EXPECT_FALSE(fs::exists(root));
  // Surrounding spaces are trimmed from the name, so this and the next write address the same file
  // and the second replaces the first.
  ASSERT_EQ(outcome(store.write(in("Leads", " Lead "), "text 1")), "ok");
  EXPECT_EQ(contents(root / "Leads" / "Lead.preset"), "text 1");
  ASSERT_EQ(outcome(store.write(in("Leads", "Lead"), "text 2")), "ok");
  ASSERT_EQ(outcome(store.write(top("Pad"), "pad")), "ok");
  EXPECT_EQ(store.read(in("Leads", "Lead")), "text 2");
  EXPECT_EQ(store.read(in(" Leads ", " Lead ")), "text 2");
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {"Pad"}}, {"Leads", {"Lead"}}}));
  // Nothing but the presets themselves: the hidden temporaries are gone.
  EXPECT_EQ(entries(root), (std::vector<std::string>{"Leads", "Leads/Lead.preset", "Pad.preset"}));
  EXPECT_EQ(outcome(store.write(top("../escape"), "x")),
            "\"../escape\" can't be a preset name (no / \\ : or leading dot)");
  EXPECT_EQ(outcome(store.write(in("..", "x"), "x")),
            "\"..\" can't be a folder name (no / \\ : or leading dot)");
}

TEST_F(DirStoreTest, ListingShowsOnlyPresetsAndFolders) {
  fs::create_directories(root / "Keys");
  fs::create_directories(root / ".git");
  fs::create_directories(root / "uncategorised");
  fs::create_directories(base / "elsewhere");
  put(base / "elsewhere" / "Far.preset", "far");
  fs::create_directory_symlink(base / "elsewhere", root / "Linked");
  // Dropped from these are the wrong extension, hidden names, an upper-case extension, a name that
  // is not UTF-8 and one that is empty before the extension. The folders .git, uncategorised and
  // Linked must not appear either.
  for (const char* name : {"b.preset", "A.preset", "Notes.txt", ".x.preset", "Y.PRESET",
                           "\xff.preset", ".preset", "Keys/Rhodes.preset", ".git/G.preset"}) {
    put(root / name, "t");
  }
  fs::create_symlink(root / "b.preset", root / "Link.preset");  // a link to a file counts
  fs::create_directory(root / "Dir.preset");  // a folder, whatever its name looks like
  // Opening a FIFO for reading normally waits for a writer, and this one has none, so a store that
  // opened it that way would hang the test at the read below.
  ASSERT_EQ(::mkfifo((root / "Pipe.preset").c_str(), 0600), 0);
  // Presets sort without regard to case: by byte value "Link" would come before "b".
  const std::vector<Folder> want = {
      {std::nullopt, {"A", "b", "Link"}}, {"Dir.preset", {}}, {"Keys", {"Rhodes"}}};
  EXPECT_EQ(s().tree(), want);
  // A FIFO under a preset's name neither hangs the reader nor reads as a preset.
  EXPECT_FALSE(store.read(top("Pipe")));
  EXPECT_FALSE(store.read(top("Dir")));
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the read must
  // fail.
  put(root / "Bad.preset", "\xc3\x28");
  EXPECT_FALSE(store.read(top("Bad")));
  EXPECT_EQ(store.read(top("Link")), "t");
}

TEST_F(DirStoreTest, FolderLinkedOutsideTheRootIsRefused) {
  fs::create_directories(root);
  fs::create_directories(base / "outside");
  fs::create_directory_symlink(base / "outside", root / "Out");
  const std::string outside = (root / "Out").string() + " is outside the preset folder " + root.string();
  // A write reports where the link leads, while removing the folder or moving a preset into it
  // reports that the link is not a folder.
  EXPECT_EQ(outcome(s().write(in("Out", "x"), "x")), outside);
  EXPECT_EQ(outcome(store.remove_folder("Out")), "\"Out\" is not a folder");
  // Gives the move below a real source preset, so its failure can only come from the target
  // folder.
  ASSERT_TRUE(store.write(top("x"), "x"));
  EXPECT_EQ(outcome(store.move_to(top("x"), "Out")), "\"Out\" is not a folder");
  EXPECT_TRUE(fs::is_empty(base / "outside"));
  // A link that stays inside the store is fine to write through.
  fs::create_directories(root / "Real");
  fs::create_directory_symlink(root / "Real", root / "Alias");
  EXPECT_EQ(outcome(store.write(in("Alias", "y"), "y")), "ok");
  EXPECT_TRUE(fs::exists(root / "Real" / "y.preset"));
}

// The steps build on each other. A ends up moved into Keys, moved back and removed, so the final
// listing holds B, the renamed Lead and an empty Keys.
TEST_F(DirStoreTest, RemoveAndRelocate) {
  ASSERT_TRUE(s().write(top("A"), "a"));
  ASSERT_TRUE(store.write(top("B"), "b"));
  ASSERT_TRUE(store.write(top("lead"), "l"));
  ASSERT_TRUE(store.add_folder("Keys"));
  // A refused rename must leave both presets as they were; the two reads that follow check this.
  EXPECT_EQ(outcome(store.rename(top("A"), "B")), "a preset called \"B\" already exists");
  EXPECT_EQ(store.read(top("A")), "a");
  EXPECT_EQ(store.read(top("B")), "b");
  // Renaming a preset to its own name succeeds and does not count as a clash with itself.
  EXPECT_EQ(outcome(store.rename(top("A"), "A")), "ok");
  EXPECT_EQ(outcome(store.rename(top("lead"), "Lead")), "ok");  // change of case only
  EXPECT_EQ(store.read(top("Lead")), "l");
  EXPECT_FALSE(store.exists(top("lead")));
  EXPECT_EQ(outcome(store.rename(top("Gone"), "X")), "no preset \"Gone\"");
  EXPECT_EQ(outcome(store.move_to(top("A"), "Nowhere")), "no folder \"Nowhere\"");
  EXPECT_EQ(outcome(store.move_to(top("A"), "Keys")), "ok");
  EXPECT_EQ(store.read(in("Keys", "A")), "a");
  EXPECT_EQ(outcome(store.move_to(in("Keys", "A"), std::nullopt)), "ok");
  EXPECT_EQ(outcome(store.remove(top("A"))), "ok");
  EXPECT_EQ(outcome(store.remove(top("A"))), "no preset \"A\"");
  EXPECT_EQ(outcome(store.remove(in("Keys", "B"))), "no preset \"Keys/B\"");
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {"B", "Lead"}}, {"Keys", {}}}));
}

// On a case-sensitive file system two presets may differ only in case; renaming one onto the
// other must not replace it.
TEST_F(DirStoreTest, CaseOnlyRenameNeverReplacesAnotherPreset) {
  ASSERT_TRUE(s().write(top("pad"), "lower"));
  ASSERT_TRUE(store.write(top("Pad"), "upper"));
  // Unlike the case-only rename in RemoveAndRelocate, the target here is a separate existing file,
  // so it must be refused.
  EXPECT_EQ(outcome(store.rename(top("pad"), "Pad")), "a preset called \"Pad\" already exists");
  EXPECT_EQ(store.read(top("pad")), "lower");
  EXPECT_EQ(store.read(top("Pad")), "upper");
  // The same rule for folders: both spellings exist, and the preset in Keys must survive the
  // refused rename.
  ASSERT_TRUE(store.add_folder("keys"));
  ASSERT_TRUE(store.add_folder("Keys"));
  ASSERT_TRUE(store.write(in("Keys", "K"), "k"));
  EXPECT_EQ(outcome(store.rename_folder("Keys", "keys")), "a folder called \"keys\" already exists");
  EXPECT_EQ(store.read(in("Keys", "K")), "k");
}

TEST_F(DirStoreTest, Folders) {
  ASSERT_TRUE(s().write(in("Leads", "Lead"), "t"));
  EXPECT_EQ(outcome(store.add_folder("Leads")), "a folder called \"Leads\" already exists");
  // A plain file occupies its name too: no folder can be added or renamed onto it, nor can it be
  // removed as a folder.
  put(root / "Plain", "a file");
  EXPECT_EQ(outcome(store.add_folder("Plain")), "a folder called \"Plain\" already exists");
  EXPECT_EQ(outcome(store.remove_folder("Plain")), "\"Plain\" is not a folder");
  // The reserved name is matched without regard to case; the listing test hides its lower-case
  // form on disk.
  EXPECT_EQ(outcome(store.add_folder("UNCATEGORISED")),
            "\"UNCATEGORISED\" is the root's name; choose another");
  EXPECT_EQ(outcome(store.rename_folder("Nope", "X")), "no folder \"Nope\"");
  EXPECT_EQ(outcome(store.rename_folder("Leads", "Plain")), "a folder called \"Plain\" already exists");
  // After trimming, the new name equals the old one, so nothing clashes.
  EXPECT_EQ(outcome(store.rename_folder("Leads", " Leads ")), "ok");
  EXPECT_EQ(outcome(store.rename_folder("Leads", "leads")), "ok");  // change of case only
  EXPECT_EQ(store.read(in("leads", "Lead")), "t");
  // Picks a free name by itself, adding a number from 2 upwards once the plain name is taken.
  EXPECT_EQ(*store.create_folder(), "New Folder");
  EXPECT_EQ(*store.create_folder(), "New Folder 2");
  // The folder still holds the Lead preset at this point, so removal takes the contents along with
  // the folder.
  EXPECT_EQ(outcome(store.remove_folder("leads")), "ok");
  EXPECT_FALSE(fs::exists(root / "leads"));
  EXPECT_EQ(outcome(store.remove_folder("leads")), "no folder \"leads\"");
}

// Folder names that would address the root itself or its parent never reach the disk.
TEST_F(DirStoreTest, FolderOperationsCannotLeaveTheRoot) {
  ASSERT_TRUE(s().write(top("Keep"), "k"));
  // Joined to the root, "." and "a/.." would mean the root itself, ".." its parent, and "../.."
  // the test's base directory. A blank name would also leave just the root. The checks after the
  // loop show that both preset and base survive.
  for (const std::string_view name : {"", " ", ".", "..", "../..", "a/.."}) {
    EXPECT_FALSE(store.remove_folder(name)) << name;
    EXPECT_FALSE(store.rename_folder(name, "Moved")) << name;
  }
  EXPECT_EQ(store.read(top("Keep")), "k");
  EXPECT_TRUE(fs::exists(base));
}

TEST_F(DirStoreTest, FailedWritesLeaveNoPartialPreset) {
  fs::create_directories(root / "Taken.preset");  // a directory under the preset's file name
  const std::string file = (root / "Taken.preset").string();
  const std::string msg = outcome(s().write(top("Taken"), "t"));
  // rfind with position 0 tests for a prefix: the message must start with the file's path, while
  // the system's own wording after it is left open.
  EXPECT_EQ(msg.rfind(file + ": ", 0), 0u) << msg;
  // Hidden files are listed as well, so this also proves that no temporary stayed behind after the
  // failure.
  EXPECT_EQ(entries(root), std::vector<std::string>{"Taken.preset"});
  // A leftover temporary is replaced; a link planted under its name is not followed.
  put(base / "victim", "untouched");
  // This must match the temporary name the store uses for the preset Lead. Writing through the
  // link would overwrite the victim file.
  fs::create_symlink(base / "victim", root / ".Lead.preset.tmp");
  ASSERT_EQ(outcome(store.write(top("Lead"), "new")), "ok");
  EXPECT_EQ(contents(base / "victim"), "untouched");
  EXPECT_EQ(store.read(top("Lead")), "new");
  // symlink_status looks at the link itself. A plain exists would follow it and could not tell a
  // removed link from a dangling one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / ".Lead.preset.tmp")));
}

TEST_F(DirStoreTest, RootThatCannotBeMadeIsReported) {
  put(base / "file", "x");
  // The parent of this root is a regular file, so creating the directory fails. Writing reports
  // the reason, whereas listing shows an empty root and reading simply finds nothing.
  DirStore blocked(base / "file" / "presets");
  EXPECT_EQ(outcome(blocked.write(top("A"), "a")),
            (base / "file" / "presets").string() + ": Not a directory");
  EXPECT_EQ(blocked.tree(), (std::vector<Folder>{{std::nullopt, {}}}));
  EXPECT_FALSE(blocked.read(top("A")));
}

TEST_F(DirStoreTest, LibraryRoundTripThroughDisk) {
  ASSERT_TRUE(s().write(top("Warm Pad"), "# weftline preset\nname = Warm Pad\n"));
  ASSERT_TRUE(store.write(in("Leads", "Sharp Jug"), "name = Sharp Jug\np1 = 1\n"));
  ASSERT_TRUE(store.add_folder("Empty Folder"));
  const weftline_presets::LibraryExport out = weftline_presets::export_library(store, std::nullopt);
  // Only presets are counted, not folders. The empty folder still has to survive the trip, because
  // the two trees are compared below.
  ASSERT_EQ(out.count, 2u);
  DirStore target(base / "other");
  const auto lib = weftline_presets::parse_library(out.text);
  ASSERT_TRUE(lib.ok()) << lib.error();
  const weftline_presets::LibraryImport r =
      weftline_presets::import_library(target, *lib, std::nullopt);
  EXPECT_EQ(r.imported, 2u);
  EXPECT_EQ(target.tree(), store.tree());
  EXPECT_EQ(target.read(in("Leads", "Sharp Jug")), "name = Sharp Jug\np1 = 1\n");
}

// Sets (or unsets, with nullptr) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. The optional keeps "was unset" apart from "was empty", so the destructor can
    // restore either.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Not copied, so the name must outlive the object; the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DirStoreDefault, RootFromTheEnvironment) {
  // XDG_DATA_HOME counts only when it is an absolute path; unset, empty or relative values fall
  // back to .local/share under HOME. With HOME unset or empty as well, there is no default store.
  const struct {
    const char* xdg;
    const char* home;
    std::optional<std::string> root;
  } cases[] = {
      {"/data", "/home/u", "/data/Poly-Zorbel/presets"},
      {nullptr, "/home/u", "/home/u/.local/share/Poly-Zorbel/presets"},
      {"", "/home/u", "/home/u/.local/share/Poly-Zorbel/presets"},
      {"relative/dir", "/home/u", "/home/u/.local/share/Poly-Zorbel/presets"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Both variables are restored at the end of each iteration, so no case sees the values of
    // another.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const auto store = DirStore::default_for("Poly-Zorbel");
    ASSERT_EQ(store.has_value(), c.root.has_value()) << (c.xdg ? c.xdg : "-");
    if (store) {
      EXPECT_EQ(store->root().string(), *c.root);
    }
  }
}

TEST_F(DirStoreTest, OversizedPresetIsRefusedUnreadWithTheReason) {
  fs::create_directories(root);
  {
    // Sparse and far past the preset limit: reading it would take a gigabyte of memory.
    const int fd = ::open((root / "Huge.preset").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  // read only signals that there is no text; read_checked on the same preset also gives the
  // reason.
  EXPECT_FALSE(s().read(top("Huge")));
  const auto text = store.read_checked(top("Huge"));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "\u201cHuge\u201d is larger than 1 MB");
  // At the limit a preset still reads.
  put(root / "Big.preset", std::string(weftline_presets::MAX_PRESET_BYTES, '#'));
  // The limit is inclusive: exactly MAX_PRESET_BYTES is accepted, while the load test shows that
  // one byte more is refused.
  const auto big = store.read(top("Big"));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), weftline_presets::MAX_PRESET_BYTES);
}

}  // namespace
}  // namespace weftline_host_native
