// Preset and folder naming rules, their messages, and the display order of names.
#include <gtest/gtest.h>

#include <cerrno>

#include "weftline_presets/naming.hpp"

namespace weftline_presets {
namespace {

// Table-driven checks that pass raw text to the name validators and compare the result, flattened
// by this helper so that one expected string covers both success and failure. The "ok: " prefix
// keeps an accepted name distinct from an error message. The other tests cover whole paths, which
// combine the folder and preset rules, the sort order, and the messages built from a failed file
// read.
std::string outcome(const Result<std::string>& r) { return r.ok() ? "ok: " + *r : r.error(); }

// Blanks are trimmed before the rules run, including the wide space U+3000, so "  ..  " is refused
// and quoted as "..". Only a leading dot counts: "a.b.." passes. Control characters (tab, 0x7f,
// U+0085) and the byte 0xff, which is never valid UTF-8, get the same message as a slash.
TEST(PresetNames, PresetNameRules) {
  const struct {
    std::string_view text;
    std::string want;
  } cases[] = {
      {"  Warm Pad  ", "ok: Warm Pad"},
      {"Bass # 2 = x", "ok: Bass # 2 = x"},
      {"\u00c9t\u00e9 \u97f3", "ok: \u00c9t\u00e9 \u97f3"},
      {"a.b..", "ok: a.b.."},
      {"", "a preset needs a name"},
      {" \t\u3000 ", "a preset needs a name"},
      {".hidden", "\".hidden\" can't be a preset name (no / \\ : or leading dot)"},
      {"  ..  ", "\"..\" can't be a preset name (no / \\ : or leading dot)"},
      {"a/b", "\"a/b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\\b", "\"a\\b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a:b", "\"a:b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\tb", "\"a\tb\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\x7f", "\"a\x7f\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\u0085b", "\"a\u0085b\" can't be a preset name (no / \\ : or leading dot)"},
      {"a\xff", "\"a\xff\" can't be a preset name (no / \\ : or leading dot)"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(valid_name(c.text)), c.want) << c.text;
}

// The reserved name is compared after trimming and without regard to case, and the message quotes
// the trimmed text in the case it was typed. Only the whole name is reserved, so "Uncategorised
// presets" passes.
TEST(PresetNames, FolderNameRules) {
  const struct {
    std::string_view text;
    std::string want;
  } cases[] = {
      {" Leads ", "ok: Leads"},
      {"Uncategorised presets", "ok: Uncategorised presets"},
      {"", "a folder needs a name"},
      {"uncategorised", "\"uncategorised\" is the root's name; choose another"},
      {" UNCATEGORISED ", "\"UNCATEGORISED\" is the root's name; choose another"},
      {" Uncategorised ", "\"Uncategorised\" is the root's name; choose another"},
      {".git", "\".git\" can't be a folder name (no / \\ : or leading dot)"},
      {"my preset/x", "\"my preset/x\" can't be a folder name (no / \\ : or leading dot)"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(valid_folder_name(c.text)), c.want) << c.text;
}

TEST(PresetNames, PathChecksFolderFirst) {
  const auto ok = valid_path(PresetPath::of(" Leads ", " Lead "));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, PresetPath::of("Leads", "Lead"));
  // Both parts are bad here, so the folder's message coming back proves that the folder is checked
  // first.
  EXPECT_EQ(valid_path(PresetPath::of("..", "")).error(),
            "\"..\" can't be a folder name (no / \\ : or leading dot)");
  // No folder means the root, which has no name to check, so the empty preset name is what gets
  // reported.
  EXPECT_EQ(valid_path(PresetPath::of(std::nullopt, "")).error(), "a preset needs a name");
  EXPECT_EQ(PresetPath::of("Leads", "Lead").shown(), "Leads/Lead");
  EXPECT_EQ(PresetPath::of(std::nullopt, "Lead").shown(), "Lead");
}

TEST(PresetNames, DisplayOrder) {
  std::vector<std::string> names = {"bass", "Zebra", "Bass", "apple", "\u00c4pfel", "Apfel", "10", "2"};
  sort_names(names);
  // Digits compare as characters, so "10" precedes "2". ASCII letters compare without case, and a
  // tie puts the capital first: "Bass" precedes "bass" although the input has them the other way
  // round. There is no locale collation, so a name starting with a non-ASCII letter lands after
  // "Zebra".
  const std::vector<std::string> want = {"10", "2", "Apfel", "apple", "Bass", "bass", "Zebra",
                                         "\u00c4pfel"};
  EXPECT_EQ(names, want);
}

// What a musician reads when a listed preset won't load: only a missing file or folder is "gone".
TEST(PresetNames, WhyAPresetCannotBeLoaded) {
  using Kind = TextFileFailure::Kind;
  // The error code matters for System failures only; the other rows leave it out.
  const struct {
    TextFileFailure failure;
    std::string want;
  } cases[] = {
      {{Kind::System, ENOENT}, "\u201cPad\u201d has gone"},
      {{Kind::System, ENOTDIR}, "\u201cPad\u201d has gone"},
      {{Kind::System, EACCES}, "\u201cPad\u201d can't be read: Permission denied"},
      {{Kind::Directory}, "\u201cPad\u201d is not a file"},
      {{Kind::NotRegular}, "\u201cPad\u201d is not a file"},
      {{Kind::TooLarge}, "\u201cPad\u201d is larger than 1 MB"},
      {{Kind::NotUtf8}, "\u201cPad\u201d is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unusable_message("Pad", c.failure), c.want) << static_cast<int>(c.failure.kind);
  }
  EXPECT_EQ(gone_message("Warm Pad"), "\u201cWarm Pad\u201d has gone");
}

}  // namespace
}  // namespace weftline_presets
