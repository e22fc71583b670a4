// The in-memory store and the default operations every store inherits (rename, move, new folder).
#include <gtest/gtest.h>

#include "weftline_presets/memory_store.hpp"

namespace weftline_presets {
namespace {

// Each test starts with a fresh MemoryStore and takes it through a series of changes, so later
// expectations rest on the lines before them. Turning a Status into "ok" or its message lets one
// comparison check both success and exact wording. The tests for renaming, moving and new folders
// run the default operations of PresetStore on top of this store's own reads and writes.
std::string outcome(const Status& s) { return s.ok() ? "ok" : s.error(); }

class MemoryStoreTest : public ::testing::Test {
 protected:
  PresetPath top(std::string name) { return PresetPath::of(std::nullopt, std::move(name)); }
  PresetPath in(std::string folder, std::string name) {
    return PresetPath::of(std::move(folder), std::move(name));
  }
  MemoryStore store;
};

TEST_F(MemoryStoreTest, NewStoreHasOnlyAnEmptyTopLevel) {
  // The top level is listed although nothing was ever written.
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {}}}));
  EXPECT_FALSE(store.problem());
}

TEST_F(MemoryStoreTest, WriteReadListAndReplace) {
  ASSERT_TRUE(store.write(top("  Warm Pad  "), "one"));
  // The first write was stored trimmed, so this one replaces its text and doesn't add a second
  // preset.
  ASSERT_TRUE(store.write(top("Warm Pad"), "two"));
  ASSERT_TRUE(store.write(in("Leads", "bass"), "x"));
  // The folder is trimmed to "Leads" and joins the one above, but "Bass" and "bass" stay two
  // presets.
  ASSERT_TRUE(store.write(in(" Leads ", "Bass"), "y"));
  ASSERT_TRUE(store.write(in("Arps", "apple"), "z"));
  EXPECT_EQ(store.read(top("Warm Pad")), "two");
  EXPECT_FALSE(store.read(top("  Warm Pad  ")));  // lookups are exact
  EXPECT_TRUE(store.exists(in("Leads", "Bass")));
  // Folders and presets come in display order and not in the order written, with "Bass" ahead of
  // "bass" because capitals have lower byte values.
  const std::vector<Folder> want = {
      {std::nullopt, {"Warm Pad"}}, {"Arps", {"apple"}}, {"Leads", {"Bass", "bass"}}};
  EXPECT_EQ(store.tree(), want);
  EXPECT_EQ(outcome(store.write(in("uncategorised", "x"), "")),
            "\"uncategorised\" is the root's name; choose another");
  EXPECT_EQ(outcome(store.write(top(".x"), "")), "\".x\" can't be a preset name (no / \\ : or leading dot)");
}

TEST_F(MemoryStoreTest, RemoveAndFolders) {
  ASSERT_TRUE(store.write(in("Leads", "Lead"), "t"));
  EXPECT_EQ(outcome(store.remove(in("Leads", "Nope"))), "no preset \"Leads/Nope\"");
  // A preset is sought only in the folder its path names, so the one in "Leads" isn't found from
  // the top level.
  EXPECT_EQ(outcome(store.remove(top("Lead"))), "no preset \"Lead\"");
  EXPECT_EQ(outcome(store.add_folder("Leads")), "a folder called \"Leads\" already exists");
  EXPECT_EQ(outcome(store.add_folder("Pads")), "ok");
  // The refused rename must leave "Pads" as it was, which the listing at the end of the test
  // confirms.
  EXPECT_EQ(outcome(store.rename_folder("Pads", "Leads")), "a folder called \"Leads\" already exists");
  EXPECT_EQ(outcome(store.rename_folder("Nope", "X")), "no folder \"Nope\"");
  // Trimmed, this is the folder's present name, so it succeeds and isn't reported as taken.
  EXPECT_EQ(outcome(store.rename_folder("Leads", " Leads ")), "ok");
  EXPECT_EQ(outcome(store.rename_folder("Leads", "Solo")), "ok");
  EXPECT_EQ(store.read(in("Solo", "Lead")), "t");
  // A folder that still holds presets can be removed, and they go with it, so removing "Solo/Lead"
  // afterwards fails.
  EXPECT_EQ(outcome(store.remove_folder("Solo")), "ok");
  EXPECT_EQ(outcome(store.remove_folder("Solo")), "no folder \"Solo\"");
  EXPECT_EQ(outcome(store.remove(in("Solo", "Lead"))), "no preset \"Solo/Lead\"");
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {}}, {"Pads", {}}}));
}

TEST_F(MemoryStoreTest, RenameAndMoveRelocate) {
  ASSERT_TRUE(store.write(top("A"), "a"));
  ASSERT_TRUE(store.write(top("B"), "b"));
  ASSERT_TRUE(store.write(top("lead"), "l"));
  EXPECT_EQ(outcome(store.rename(top("A"), "B")), "a preset called \"B\" already exists");
  // A refused rename must change neither preset; a copy made before the check would have
  // overwritten "B".
  EXPECT_EQ(store.read(top("A")), "a");
  EXPECT_EQ(store.read(top("B")), "b");
  EXPECT_EQ(outcome(store.rename(top("A"), " A ")), "ok");
  // Presets are looked up by exact case, so "Lead" counts as free while "lead" exists, and the
  // usual copy and remove works.
  EXPECT_EQ(outcome(store.rename(top("lead"), "Lead")), "ok");  // case only
  EXPECT_EQ(store.read(top("Lead")), "l");
  EXPECT_FALSE(store.exists(top("lead")));
  EXPECT_EQ(outcome(store.rename(top("Gone"), "X")), "no preset \"Gone\"");
  EXPECT_EQ(outcome(store.rename(top("A"), "a/b")), "\"a/b\" can't be a preset name (no / \\ : or leading dot)");
  EXPECT_EQ(outcome(store.move_to(top("A"), "Keys")), "ok");  // the default move makes the folder
  EXPECT_EQ(store.read(in("Keys", "A")), "a");
  // Passing no folder means the top level, so this undoes the move above.
  EXPECT_EQ(outcome(store.move_to(in("Keys", "A"), std::nullopt)), "ok");
  EXPECT_EQ(store.read(top("A")), "a");
  EXPECT_EQ(outcome(store.move_to(top("A"), "UNCATEGORISED")),
            "\"UNCATEGORISED\" is the root's name; choose another");
}

TEST_F(MemoryStoreTest, CreateFolderFindsAFreeName) {
  EXPECT_EQ(*store.create_folder(), "New Folder");
  // The lower-case spelling must still block "New Folder 2", so the next free name is number 3.
  ASSERT_TRUE(store.add_folder("new folder 2"));
  EXPECT_EQ(*store.create_folder(), "New Folder 3");
  EXPECT_EQ(*store.create_folder(), "New Folder 4");
  ASSERT_TRUE(store.remove_folder("new folder 2"));
  // Counting starts again at 2 on each call, so the gap is filled first although 3 and 4 are in
  // use.
  EXPECT_EQ(*store.create_folder(), "New Folder 2");
}

}  // namespace
}  // namespace weftline_presets
