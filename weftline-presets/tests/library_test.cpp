// Preset libraries: reading rules and messages, export, import with renaming and skipping, the
// summary line, and export followed by import recreating a store.
#include <gtest/gtest.h>

#include "weftline_presets/library.hpp"
#include "weftline_presets/memory_store.hpp"

namespace weftline_presets {
namespace {

using weftline_model::AppVersion;

// These tests take libraries through parsing, export and import, with MemoryStore objects as
// source and target. Each step is tested alone, and the last test joins them by exporting one
// store and importing the text into another. APP is the running product and version: exports print
// it in the header, and imports compare each preset against it.
const AppVersion APP{"Poly-Zorbel", "0.1.7"};

PresetPath top(std::string name) { return PresetPath::of(std::nullopt, std::move(name)); }
PresetPath in(std::string folder, std::string name) {
  return PresetPath::of(std::move(folder), std::move(name));
}
// The name goes into the text as it is and needn't match the name the preset is stored under; the
// round trip relies on this.
std::string preset_text(std::string_view name) {
  return "# weftline preset\nformat = 1\nname = " + std::string(name) + "\np1 = 0.5\n";
}

// A function that returns a value can't use ASSERT, so a failed parse is recorded and an empty
// library returned, which lets the calling test carry on without reading a failed result.
Library parsed(std::string_view text) {
  auto r = parse_library(text);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Library{};
}

TEST(LibraryRead, RecognisesTheHeader) {
  // Blank lines before the header and spaces around it don't matter.
  EXPECT_TRUE(is_library("\n  \r\n # weftline preset library \nlibrary = 1\n"));
  EXPECT_FALSE(is_library("# weftline preset\nname = x\n"));
  EXPECT_FALSE(is_library(""));
  // The first line that isn't blank decides, so a header further down doesn't count.
  EXPECT_FALSE(is_library("name = x\n# weftline preset library\n"));
}

TEST(LibraryRead, SectionsFoldersAndBodies) {
  // The header mixes line endings, a signed number and trailing comments, all of which must be
  // accepted. The line "  [x]" is indented and so belongs to the body, where it would otherwise
  // open a section.
  const Library lib = parsed(
      "\n# weftline preset library\r\n"
      "library = +1  # comment\r\n"
      "product = Poly-Zorbel # who\n"
      "version = 0.1.7\n"
      "\n"
      "[ Warm Pad]\n"
      "\n"
      "# weftline preset\n"
      "name = Warm Pad\n"
      "  [x]\n"
      "\n\n"
      "[Leads/Sharp Jug]  \n"
      "name = Sharp Jug\n"
      "[Empty Folder/]\n"
      "[]\n"
      "[a/b/c]\n"
      "[Last]\n");
  EXPECT_EQ(lib.product, "Poly-Zorbel");
  EXPECT_EQ(lib.version, "0.1.7");
  // Nothing follows the slash in "[Empty Folder/]", so it declares a folder and no preset. "[]"
  // leaves no trace in either list.
  EXPECT_EQ(lib.folders, std::vector<std::string>{"Empty Folder"});
  // Section names keep their spaces at this stage, and only the first slash splits, so "a/b/c" is
  // "b/c" in folder "a". Blank lines around a body are dropped and it ends in one line feed, which
  // is why a section without lines has the text "\n".
  const std::vector<LibraryPreset> want = {
      {top(" Warm Pad"), "# weftline preset\nname = Warm Pad\n  [x]\n"},
      {in("Leads", "Sharp Jug"), "name = Sharp Jug\n"},
      {in("a", "b/c"), "\n"},
      {top("Last"), "\n"},
  };
  EXPECT_EQ(lib.presets, want);
}

TEST(LibraryRead, Failures) {
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {"# weftline preset\nname = x\n",
       "not a preset library (its first line isn't \"# weftline preset library\")"},
      {"", "not a preset library (its first line isn't \"# weftline preset library\")"},
      {"# weftline preset library\n\nlibrary = 2\n",
       "line 3: preset library version \"2\" is not supported (this build reads version 1)"},
      {"# weftline preset library\n[Pad]\nname = Pad\n", "no `library = ...` line"},
      {"# weftline preset library\nlibrary = 1\nname = x  # stray\n",
       "line 3: expected `library = 1` or a `[folder/name]` section, found \"name = x\""},
      {"# weftline preset library\nlibrary = 1\nwords\n",
       "line 3: expected `library = 1` or a `[folder/name]` section, found \"words\""},
      // After a folder declaration no section is open, so lines are header lines again.
      {"# weftline preset library\nlibrary = 1\n[F/]\nname = x\n",
       "line 4: expected `library = 1` or a `[folder/name]` section, found \"name = x\""},
  };
  for (const auto& c : cases) {
    const auto r = parse_library(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(LibraryExport, EmptyStoreGivesTheHeaderOnly) {
  MemoryStore store;
  const LibraryExport plain = export_library(store, std::nullopt);
  // The product and version lines appear only when an app version is passed.
  EXPECT_EQ(plain.text, "# weftline preset library\nlibrary = 1\n");
  EXPECT_EQ(plain.count, 0u);
  EXPECT_EQ(export_library(store, APP).text,
            "# weftline preset library\nlibrary = 1\nproduct = Poly-Zorbel\nversion = 0.1.7\n");
}

TEST(LibraryExport, WritesSectionsInDisplayOrder) {
  MemoryStore store;
  // The two texts show how endings are evened out: the blank lines after "B text" are dropped, and
  // "A text" gains the line feed it lacks.
  ASSERT_TRUE(store.write(top("b"), "B text\n\n  \n"));
  ASSERT_TRUE(store.write(top("A"), "A text"));
  ASSERT_TRUE(store.write(in("Leads", "Jug"), "J\n"));
  ASSERT_TRUE(store.add_folder("Empty"));
  const LibraryExport out = export_library(store, std::nullopt);
  // The empty folder gets a section of its own but isn't counted, since only presets are.
  EXPECT_EQ(out.count, 3u);
  EXPECT_EQ(out.text,
            "# weftline preset library\nlibrary = 1\n"
            "\n[A]\nA text\n"
            "\n[b]\nB text\n"
            "\n[Empty/]\n"
            "\n[Leads/Jug]\nJ\n");
}

class LibraryImportTest : public ::testing::Test {
 protected:
  // The text must parse, as every import here goes through parsed(). Passing std::nullopt as app
  // turns the product check off.
  LibraryImport import(std::string_view text, const std::optional<AppVersion>& app = APP) {
    return import_library(store, parsed(text), app);
  }
  MemoryStore store;
};

TEST_F(LibraryImportTest, ClashingNamesAreNumbered) {
  ASSERT_TRUE(store.write(top("pad"), "old"));
  // The stored "pad" already blocks "Pad" because case is ignored, so the first becomes "Pad 2".
  // The second, " Pad ", is trimmed to the same name and moves on to "Pad 3".
  const LibraryImport r = import("# weftline preset library\nlibrary = 1\n[Pad]\n" +
                                 preset_text("Pad") + "[ Pad ]\n" + preset_text("Pad"));
  EXPECT_EQ(r.imported, 2u);
  EXPECT_EQ(r.renamed, 2u);
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(store.read(top("pad")), "old");
  EXPECT_EQ(store.read(top("Pad 2")), preset_text("Pad"));  // the text is kept as it is
  EXPECT_TRUE(store.exists(top("Pad 3")));
  EXPECT_EQ(r.summary(), "Imported 2 presets (2 renamed)");
}

TEST_F(LibraryImportTest, TwoEqualNamesIntoAnEmptyStore) {
  const LibraryImport r = import("# weftline preset library\nlibrary = 1\n[Pad]\n" +
                                 preset_text("Pad") + "[pad]\n" + preset_text("pad"));
  // Names also clash with presets imported a moment before. The later one is numbered and keeps
  // its own spelling, "pad 2".
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {"Pad", "pad 2"}}}));
  EXPECT_EQ(r.renamed, 1u);
}

TEST_F(LibraryImportTest, FoldersMatchIgnoringCaseOrAreCreated) {
  ASSERT_TRUE(store.add_folder("Leads"));
  // "leads" must land in the existing "Leads", while "keys" has no match and is created. The last
  // pair differs only in a letter outside ASCII, so matching has to fold case for those letters
  // too.
  const LibraryImport r = import("# weftline preset library\nlibrary = 1\n[leads/Jug]\n" +
                                 preset_text("Jug") + "[keys/Rhodes]\n" + preset_text("Rhodes") +
                                 "[\u00c4rger/]\n[\u00e4rger/X]\n" + preset_text("X"));
  EXPECT_EQ(r.imported, 3u);
  // Landing in a folder spelled differently isn't a rename; the count is for preset names.
  EXPECT_EQ(r.renamed, 0u);
  // "keys" comes before "Leads" because case is ignored, and the last folder follows both because
  // the bytes of its first letter are above all ASCII ones.
  const std::vector<Folder> want = {{std::nullopt, {}},
                                    {"keys", {"Rhodes"}},
                                    {"Leads", {"Jug"}},
                                    {"\u00c4rger", {"X"}}};
  EXPECT_EQ(store.tree(), want);
}

TEST_F(LibraryImportTest, BadItemsAreSkippedWithMessages) {
  const LibraryImport r = import(
      "# weftline preset library\nlibrary = 1\n"
      "[uncategorised/]\n"
      "[a/b/c]\n" + preset_text("c") +
      "[Leads/Bad]\nformat = 1\n"
      "[Other]\n# weftline preset\nproduct = Other\nname = Other\n"
      "[Future]\nversion = 0.2.0\nname = Future\n"
      "[Good]\n" + preset_text("Good"));
  // Each item fails a different rule: a reserved folder name, a slash left in the name after the
  // first split, a body without a name, another product, and a version this one can't read. The
  // good preset after them must still arrive.
  const std::vector<std::string> want = {
      "folder \u201cuncategorised\u201d: \"uncategorised\" is the root's name; choose another",
      "\u201ca/b/c\u201d: \"b/c\" can't be a preset name (no / \\ : or leading dot)",
      "\u201cLeads/Bad\u201d: no `name = ...` line",
      "\u201cOther\u201d: it is a Other preset, not Poly-Zorbel",
      "\u201cFuture\u201d: it was made by Poly-Zorbel 0.2.0; this is 0.1.7, which reads 0.1.x",
  };
  EXPECT_EQ(r.skipped, want);
  EXPECT_EQ(r.imported, 1u);
  // A folder is created only for a preset that has passed its checks, so the refused ones leave no
  // empty folders behind.
  EXPECT_EQ(store.tree(), (std::vector<Folder>{{std::nullopt, {"Good"}}}));  // no folder "a" or "Leads"
  // The summary gives the number of skipped items but quotes only the first message.
  EXPECT_EQ(r.summary(), "Imported 1 preset (5 skipped: " + want.front() + ")");
}

TEST_F(LibraryImportTest, WithoutAnAppVersionOtherProductsAreTaken) {
  // The same kind of preset is skipped as foreign in the test above, where APP is passed.
  const LibraryImport r =
      import("# weftline preset library\nlibrary = 1\n[Other]\nproduct = Other\nname = Other\n",
             std::nullopt);
  EXPECT_EQ(r.imported, 1u);
}

TEST(LibrarySummary, Forms) {
  // The report's values are the skipped messages, the imported count and the renamed count, in
  // that order. Zero renamed or skipped items go unmentioned, while zero imported is still stated,
  // in the plural.
  const struct {
    LibraryImport report;
    std::string want;
  } cases[] = {
      {{{}, 1, 0}, "Imported 1 preset"},
      {{{}, 0, 0}, "Imported 0 presets"},
      {{{"\u201cLeads/Bad\u201d: no `name = ...` line"}, 12, 2},
       "Imported 12 presets (2 renamed, 1 skipped: \u201cLeads/Bad\u201d: no `name = ...` line)"},
      {{{"first", "second"}, 0, 0}, "Imported 0 presets (2 skipped: first)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.report.summary(), c.want);
}

TEST(LibraryRoundTrip, ExportThenImportRecreatesTheStore) {
  MemoryStore source;
  ASSERT_TRUE(source.write(top("Warm Pad"), preset_text("Warm Pad") + "\n\n"));
  ASSERT_TRUE(source.write(in("Leads", "Sharp Jug"), preset_text("Sharp Jug")));
  // "#" and "=" in a section name must not be read as a comment or a header line.
  ASSERT_TRUE(source.write(in("Leads", "Name # with = signs"), preset_text("x # y")));
  // The section line becomes "[folder/[Bracketed]]", so the reader must close the section at the
  // last bracket and not at the first.
  ASSERT_TRUE(source.write(in("\u00c9t\u00e9", "[Bracketed]"), preset_text("[Bracketed]")));
  // Empty folders hold no presets that would bring them back, so they depend on their own
  // sections.
  ASSERT_TRUE(source.add_folder("Empty Folder"));
  ASSERT_TRUE(source.add_folder("Also Empty"));

  const LibraryExport out = export_library(source, APP);
  EXPECT_EQ(out.count, 4u);
  MemoryStore target;
  const LibraryImport r = import_library(target, parsed(out.text), APP);
  EXPECT_EQ(r.imported, 4u);
  EXPECT_EQ(r.renamed, 0u);
  EXPECT_TRUE(r.skipped.empty());
  // Folders and names are compared first, so the loop below needs to look only at the texts.
  ASSERT_EQ(target.tree(), source.tree());
  for (const Folder& f : source.tree()) {
    for (const std::string& name : f.presets) {
      const PresetPath p = PresetPath::of(f.name, name);
      // Texts come back with exactly one line feed at the end.
      std::string want = *source.read(p);
      // Every line feed at the end is cut, so the three after "Warm Pad" become one in the
      // comparison. For a text of line feeds alone the search finds nothing, and adding 1 wraps to
      // 0, which clears it all.
      want.erase(want.find_last_not_of('\n') + 1);
      EXPECT_EQ(target.read(p), want + "\n") << p.shown();
    }
  }
}

}  // namespace
}  // namespace weftline_presets
