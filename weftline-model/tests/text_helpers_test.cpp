// UTF-8 helpers used by names and preset texts, and message template filling.
#include <gtest/gtest.h>

#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/preset_lines.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_model {
namespace {

// Checks the helpers beneath names, preset lines and messages, mostly by exact bytes. Trimming and
// lower-casing must handle Unicode yet pass invalid bytes through unchanged, while line splitting,
// number reading and template filling are tried at their edges.
TEST(Unicode, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_space(" \t\u00a0x y\u2003\r\n"), "x y");
  EXPECT_EQ(trim_space("\u3000"), "");
  EXPECT_EQ(trim_space("\xef\xbb\xbfx"), "\xef\xbb\xbfx");  // byte-order mark kept
  // Invalid bytes at either end are not white space and stop the trim without over-reading.
  EXPECT_EQ(trim_space(" \xff "), "\xff");
  EXPECT_EQ(trim_space(" \xe3\x80"), "\xe3\x80");
  EXPECT_EQ(trim_space_end("x\x80\x80\x80 "), "x\x80\x80\x80");
}

TEST(Unicode, LowerCasesFully) {
  EXPECT_EQ(to_lower("Warm PAD"), "warm pad");
  EXPECT_EQ(to_lower("\u00c4RGER \u0394\u0395\u039b\u03a4\u0391"), "\u00e4rger \u03b4\u03b5\u03bb\u03c4\u03b1");
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");
  EXPECT_EQ(to_lower("\u0410\u0411 \u1E9E \U00010400"), "\u0430\u0431 \u00df \U00010428");
  // The literal is split because a hex escape would otherwise take in the A as another digit.
  EXPECT_EQ(to_lower("\xff" "A"), "\xff" "a");
}

TEST(Unicode, ValidUtf8) {
  EXPECT_TRUE(weftline_core::is_utf8("plain \u00e9 \U0001F3B9"));
  // In order: an overlong form, a surrogate, a code point past U+10FFFF, a cut-off sequence and a
  // lone continuation byte.
  for (const std::string_view bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"}) {
    EXPECT_FALSE(weftline_core::is_utf8(bad)) << bad;
  }
}

TEST(Unicode, AsciiCaseFolding) {
  EXPECT_TRUE(equals_ascii_ignore_case("Poly-Zorbel", "POLY-zorbel"));
  // Only ASCII letters fold, so accented pairs stay different.
  EXPECT_FALSE(equals_ascii_ignore_case("\u00e4", "\u00c4"));
  EXPECT_FALSE(equals_ascii_ignore_case("ab", "abc"));
}

TEST(PresetLines, SplitsAndReadsNumbers) {
  const std::vector<std::string_view> want = {"a", "", "b\r", "c"};
  // One carriage return is dropped per line break, and the final break starts no extra line.
  EXPECT_EQ(split_lines("a\r\n\nb\r\r\nc\n"), want);
  EXPECT_TRUE(split_lines("").empty());
  EXPECT_EQ(split_lines("\n").size(), 1u);
  EXPECT_EQ(parse_u32("+42"), 42u);
  EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
  EXPECT_EQ(parse_u32("4294967296"), std::nullopt);
  EXPECT_EQ(parse_u32("+"), std::nullopt);
  EXPECT_EQ(parse_u32("-1"), std::nullopt);
  EXPECT_EQ(comment_free("  key = v # note"), "key = v");
}

TEST(Message, FillsHolesInOrder) {
  EXPECT_EQ(fill("line {}: \"{}\" is not a number", 3, "x"), "line 3: \"x\" is not a number");
  EXPECT_EQ(fill("{}/{}", std::string("a"), std::string_view("b")), "a/b");
  EXPECT_EQ(fill("no holes"), "no holes");
}

}  // namespace
}  // namespace weftline_model
