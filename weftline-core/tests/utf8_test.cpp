// Decoding damaged UTF-8 (one U+FFFD per maximal invalid subpart, every character after the
// damage kept), checking, repairing and encoding.
#include "weftline_core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace utf8_test {

using weftline_core::Replace;

std::u32string decode(std::string_view bytes) {
  std::u32string out;
  weftline_core::for_each_char(bytes, [&](char32_t c) { out.push_back(c); });
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::u32string chars;
  // The repair that keeps one mark for every damaged byte.
  std::string each_byte;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string R = "\xef\xbf\xbd";

const std::vector<Case> CASES = {
    {"Empty", "", U"", ""},
    {"Ascii", "Cutoff 1.2", U"Cutoff 1.2", "Cutoff 1.2"},
    {"TwoThreeFourBytes", "\xc3\xa9\xe2\x80\x94\xf0\x9f\x8e\xb9", U"\u00e9\u2014\U0001F3B9",
     "\xc3\xa9\xe2\x80\x94\xf0\x9f\x8e\xb9"},
    {"LoneContinuation", "a\x80z", U"a\uFFFDz", "a" + R + "z"},
    {"TwoContinuations", "\x80\xbf", U"\uFFFD\uFFFD", R + R},
    {"OverlongLead", "\xc0\xaf", U"\uFFFD\uFFFD", R + R},
    {"OverlongThreeBytes", "\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD", R + R + R},
    {"Surrogate", "\xed\xa0\x80x", U"\uFFFD\uFFFD\uFFFDx", R + R + R + "x"},
    {"AboveUnicode", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", R + R + R + R},
    {"NeverALead", "\xf5\xff", U"\uFFFD\uFFFD", R + R},
    // A cut sequence is one replacement, and the byte that cut it starts the next character.
    {"TruncatedBeforeAscii", "\xe2\x80z", U"\uFFFDz", R + R + "z"},
    {"TruncatedAtEnd", "ok\xf0\x9f\x8e", U"ok\uFFFD", "ok" + R + R + R},
    {"TruncatedBeforeLead", "\xe2\xc3\xa9", U"\uFFFD\u00e9", R + "\xc3\xa9"},
    {"Highest", "\xf4\x8f\xbf\xbf", U"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
};

bool damaged(const Case& c) { return c.chars.find(U'\uFFFD') != std::u32string::npos; }

class Utf8 : public testing::TestWithParam<Case> {};

TEST_P(Utf8, DecodesChecksAndRepairs) {
  const Case& c = GetParam();
  EXPECT_EQ(decode(c.bytes), c.chars);
  EXPECT_EQ(weftline_core::is_utf8(c.bytes), !damaged(c));
  // Repairing keeps what decodes and marks the damage, as often as asked.
  EXPECT_EQ(weftline_core::valid_utf8(c.bytes), weftline_core::to_utf8(c.chars));
  EXPECT_EQ(weftline_core::valid_utf8(c.bytes, Replace::EachByte), c.each_byte);
}

TEST_P(Utf8, DecodeReportsDamageWithoutReplacing) {
  const Case& c = GetParam();
  std::u32string kept;
  std::size_t pos = 0;
  while (pos < c.bytes.size()) {
    const std::size_t before = pos;
    const auto ch = weftline_core::decode_utf8(c.bytes, pos);
    ASSERT_GT(pos, before);  // always moves on, so no caller can loop forever
    if (ch) kept.push_back(*ch);
  }
  std::u32string want = c.chars;
  std::erase(want, U'\uFFFD');
  EXPECT_EQ(kept, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, EveryScalarValueRoundTrips) {
  // Each length's first and last value, and the values beside the surrogate gap.
  const std::u32string chars = {0x0,    0x7f,   0x80,    0x7ff,    0x800, 0xd7ff,
                                0xe000, 0xffff, 0x10000, 0x10ffff, 0x307, 0x1F3B9};
  const std::string bytes = weftline_core::to_utf8(chars);
  EXPECT_TRUE(weftline_core::is_utf8(bytes));
  EXPECT_EQ(decode(bytes), chars);
  EXPECT_EQ(weftline_core::to_utf8(U"\u00e9\u2014"), "\xc3\xa9\xe2\x80\x94");
}

TEST(Utf8Encode, NoScalarValueIsWrittenAsReplacement) {
  // A surrogate or a value past U+10FFFF has no UTF-8 form; writing its bit pattern would make
  // text that no reader accepts.
  EXPECT_EQ(weftline_core::to_utf8(U"a"), "a");
  std::string out;
  weftline_core::append_utf8(out, 0xd800);
  weftline_core::append_utf8(out, 0xdfff);
  weftline_core::append_utf8(out, 0x110000);
  EXPECT_EQ(out, R + R + R);
}

}  // namespace utf8_test
