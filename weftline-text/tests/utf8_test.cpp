// Decoding damaged UTF-8: one U+FFFD per maximal invalid subpart, and every character after the
// damage kept.
#include "weftline_text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using weftline_text::for_each_char;

std::u32string decode(std::string_view bytes) {
  std::u32string out;
  for_each_char(bytes, [&](char32_t c) { out.push_back(c); });
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::u32string chars;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utf8Decode : public testing::TestWithParam<Case> {};

TEST_P(Utf8Decode, Characters) { EXPECT_EQ(decode(GetParam().bytes), GetParam().chars); }

const std::vector<Case> CASES = {
    {"Empty", "", U""},
    {"Ascii", "Cutoff 1.2", U"Cutoff 1.2"},
    {"TwoThreeFourBytes", "\xc3\xa9\xe2\x80\x94\xf0\x9f\x8e\xb9", U"\u00e9\u2014\U0001F3B9"},
    {"LoneContinuation", "a\x80z", U"a\uFFFDz"},
    {"TwoContinuations", "\x80\xbf", U"\uFFFD\uFFFD"},
    {"OverlongLead", "\xc0\xaf", U"\uFFFD\uFFFD"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"},
    {"Surrogate", "\xed\xa0\x80x", U"\uFFFD\uFFFD\uFFFDx"},
    {"AboveUnicode", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"NeverALead", "\xf5\xff", U"\uFFFD\uFFFD"},
    // A cut sequence is one replacement, and the byte that cut it starts the next character.
    {"TruncatedBeforeAscii", "\xe2\x80z", U"\uFFFDz"},
    {"TruncatedAtEnd", "ok\xf0\x9f\x8e", U"ok\uFFFD"},
    {"TruncatedBeforeLead", "\xe2\xc3\xa9", U"\uFFFD\u00e9"},
    {"Highest", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
