// Preset texts: reading rules and messages, the writer's exact shape, bit-exact round trips,
// applying values to a table and capturing them.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "weftline_model/preset.hpp"

namespace weftline_model {
namespace {

// Checks the preset text format in both directions, then the version test that decides whether a
// preset fits the running program. Text goes through Preset::parse into fields and a list of id
// and value pairs; to_text writes them back, with TABLE supplying names and labels for the
// comments. Values stay raw in the list, and only values_for clamps, rounds and fills in defaults,
// giving one float per TABLE row.
constexpr std::array<std::string_view, 3> WAVES = {"Saw", "Square", "Triangle"};

// Row order matters: values_for answers in this order, and capture reads its input in it. The
// defaults 0.5, 0, 0 and 2 are what a preset without values yields.
const std::array<ParamSpec, 4> TABLE = {
    ParamSpec::continuous("Balance", 0.0f, 1.0f, 0.5f).id(1),
    ParamSpec::choice("Wave", WAVES, 0.0f).id(2),
    ParamSpec::toggle("Sustain", 0.0f).id(3),
    ParamSpec::continuous("Cutoff", -10.0f, 10.0f, 2.0f).id(4),
};

// GoogleTest's ASSERT macros need a void function, so a failed parse is recorded with EXPECT and
// an empty preset is returned instead of reading a missing result.
Preset parsed(std::string_view text) {
  auto r = Preset::parse(text);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Preset{};
}

std::string parse_error(std::string_view text) {
  auto r = Preset::parse(text);
  EXPECT_FALSE(r.ok()) << "accepted: " << text;
  return r.ok() ? std::string() : r.error();
}

TEST(PresetParse, ReadsFieldsValuesAndComments) {
  // A `#` is part of a text field but starts a comment on a value line, even with no space before
  // it. The id after `p` may carry a plus sign, so `p+7` is id 7.
  const Preset p = parsed(
      "# weftline preset\r\n"
      "format = +1\r\n"
      "\n"
      "  name   =  Bass # 2  \n"
      "product = Poly-Zorbel\n"
      "version = 0.1.7\n"
      "category = Bass\n"
      "author = Ostrel Labs\n"
      "comment = Random Bass, seed WBZ9G\n"
      "p1 = 1  # Scale: 16'\n"
      "p5 = 0.5 # note\n"
      "p5 = 0.5#\n"
      "# p5 = 3\n"
      "p0 = 1\n"
      "p+7 = -2.5e1\n");
  EXPECT_EQ(p.name, "Bass # 2");
  EXPECT_EQ(p.product, "Poly-Zorbel");
  EXPECT_EQ(p.version, "0.1.7");
  EXPECT_EQ(p.category, "Bass");
  EXPECT_EQ(p.author, "Ostrel Labs");
  EXPECT_EQ(p.comment, "Random Bass, seed WBZ9G");
  // Values keep the order of the text, and repeated ids are all kept; choosing between them is
  // left to values_for.
  const std::vector<PresetValue> want = {{1, 1.0f}, {5, 0.5f}, {5, 0.5f}, {0, 1.0f}, {7, -25.0f}};
  EXPECT_EQ(p.values, want);
}

TEST(PresetParse, TextFieldRules) {
  // Only the first `=` separates key from value.
  EXPECT_EQ(parsed("name = A = B\n").name, "A = B");
  EXPECT_EQ(parsed("name =\n").name, "");
  // For text fields the last line wins, whereas for values the first one does. The missing final
  // line break is fine too.
  EXPECT_EQ(parsed("name = first\nname = second").name, "second");
  const Preset p = parsed("name = x\ncomment =\n");
  EXPECT_EQ(p.comment, "");  // present but empty
  // A field without a line stays unset, which differs from a line with nothing after the `=`.
  EXPECT_FALSE(p.author.has_value());
  // Unicode white space is trimmed too (no-break space, ideographic space).
  EXPECT_EQ(parsed("name =\u00a0Pad\u3000\n").name, "Pad");
}

TEST(PresetParse, Failures) {
  const std::string keys =
      " (expected `format`, `product`, `version`, `name`, `category`, `author`, `comment` or `p<id>`)";
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {"name = x\njust words\n", "line 2: expected `key = value`, found \"just words\""},
      {"name = x\n\n# c\n  p4 0.5  # c\n", "line 4: expected `key = value`, found \"p4 0.5\""},
      {"name = x\np = 1\n", "line 2: unknown key \"p\"" + keys},
      {"name = x\np-3 = 1\n", "line 2: unknown key \"p-3\"" + keys},
      {"name = x\np 3 = 1\n", "line 2: unknown key \"p 3\"" + keys},
      {"name = x\nP3 = 1\n", "line 2: unknown key \"P3\"" + keys},
      {"Name = x\n", "line 1: unknown key \"Name\"" + keys},
      {"= x\n", "line 1: unknown key \"\"" + keys},
      {"p4294967296 = 1\n", "line 1: unknown key \"p4294967296\"" + keys},
      {"format = 2\nname = x\n",
       "line 1: preset format \"2\" is not supported (this build reads format 1)"},
      {"format = one\nname = x\n",
       "line 1: preset format \"one\" is not supported (this build reads format 1)"},
      {"name = x\np4 = 0,5\n", "line 2: \"0,5\" is not a number"},
      {"name = x\np4 =\n", "line 2: \"\" is not a number"},
      {"format = 1\np1 = 1\n", "no `name = ...` line"},
      {"", "no `name = ...` line"},
      // A byte-order mark is neither white space nor skipped.
      {"\xef\xbb\xbf# weftline preset\nname = x\n",
       "line 1: expected `key = value`, found \"\xef\xbb\xbf\""},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST(PresetValueText, ReadsDecimalsAndWords) {
  const float inf = std::numeric_limits<float>::infinity();
  // Unlike ParamSpec::parse, this reader takes exponents and infinity words, and turns too large a
  // number into an infinity instead of refusing it. The whole text must be the number: `1.5f` and
  // `1 2` give nothing.
  const struct {
    std::string_view text;
    std::optional<float> want;
  } cases[] = {
      {"1", 1.0f},         {"+1", 1.0f},       {"-0.25", -0.25f},  {".5", 0.5f},
      {"5.", 5.0f},        {"1e3", 1000.0f},   {"1E-3", 0.001f},   {"2.5e+1", 25.0f},
      {"INF", inf},        {"-Infinity", -inf}, {"1e50", inf},     {"-1e50", -inf},
      {"1e-50", 0.0f},     {"000.1e1", 1.0f},  {"", std::nullopt}, {".", std::nullopt},
      {"1e", std::nullopt}, {"e5", std::nullopt}, {"0x10", std::nullopt}, {"1 2", std::nullopt},
      {"--1", std::nullopt}, {"nan(1)", std::nullopt}, {"infinit", std::nullopt},
      {"1.5f", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_preset_value(c.text), c.want) << c.text;
  // NaN equals nothing, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(*parse_preset_value("NaN")));
  EXPECT_TRUE(std::signbit(*parse_preset_value("-nan")));
  // Minus zero compares equal to zero, so only the sign bit shows that it was kept.
  EXPECT_TRUE(std::signbit(*parse_preset_value("-0")));
  // Far beyond float range in either direction, without overflowing the exponent reader.
  EXPECT_EQ(parse_preset_value("0.0001e99999999999999"), inf);
  EXPECT_EQ(parse_preset_value("100e-99999999999999"), 0.0f);
}

TEST(PresetValueText, WritesShortestFixedNotation) {
  // The text has the fewest digits that still read back as the same float, so 0.1f is `0.1`. It
  // never uses an exponent, even for 1e-7 or 1e8.
  const struct {
    float v;
    std::string_view text;
  } cases[] = {
      {1.0f, "1"},
      {15.0f, "15"},
      {0.0033271075f, "0.0033271075"},
      {23.750647f, "23.750647"},
      {1e-7f, "0.0000001"},
      {1e8f, "100000000"},
      {-0.0f, "-0"},
      {0.1f, "0.1"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_preset_value(c.v), c.text);
}

// Every float bit pattern class survives write then read bit for bit.
TEST(PresetRoundTrip, ValuesBitForBit) {
  Preset p;
  p.name = "round trip";
  // The xorshift step below would stay at zero forever, so the start must not be zero. It also
  // makes the sequence the same on each run.
  uint32_t bits = 0x9E3779B9u;
  for (int i = 0; i < 4000; ++i) {
    bits ^= bits << 13, bits ^= bits >> 17, bits ^= bits << 5;
    const float v = std::bit_cast<float>(bits);
    // NaNs are left out because the word `nan` cannot carry their remaining bits. The ids run from
    // 0 to 6, so some have no row in TABLE and must still be written.
    if (!std::isnan(v)) p.values.push_back({static_cast<uint32_t>(i % 7), v});
  }
  // Edge values that the random patterns may miss: both zeros, the smallest subnormals, the
  // limits, and the largest float below 1.
  for (const float v : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::infinity(), 16777217.0f, 0.99999994f}) {
    p.values.push_back({4, v});
  }
  const Preset back = parsed(p.to_text(TABLE));
  // Equal sizes are required before the loop indexes both lists.
  ASSERT_EQ(back.values.size(), p.values.size());
  for (std::size_t i = 0; i < p.values.size(); ++i) {
    EXPECT_EQ(back.values[i].id, p.values[i].id);
    // Bits are compared because == would accept 0 for -0.
    EXPECT_EQ(std::bit_cast<uint32_t>(back.values[i].value), std::bit_cast<uint32_t>(p.values[i].value))
        << format_preset_value(p.values[i].value);
  }
}

TEST(PresetRoundTrip, FieldsComeBackInOneLineForm) {
  Preset p;
  // Folding happens on writing: each line break with the spaces around it becomes one space, and
  // the ends are trimmed, so a field cannot spill into a second line and be read as a key.
  p.name = "  Two\nLines \r\n";
  p.product = "Poly-Zorbel";
  p.version = "0.1.7";
  p.category = " \n ";  // folds to nothing: no line, absent after reading
  p.author = "Ostrel # Labs";
  p.comment = "a\r\n  b \n\n c";
  // Both values for id 4 must survive; dropping one in the writer would hide it from the
  // comparison below.
  p.values = {{2, 1.0f}, {4, 0.2f}, {4, 0.9f}};
  const Preset back = parsed(p.to_text(TABLE));
  EXPECT_EQ(back.name, "Two Lines");
  EXPECT_EQ(back.product, p.product);
  EXPECT_EQ(back.version, p.version);
  EXPECT_FALSE(back.category.has_value());
  EXPECT_EQ(back.author, "Ostrel # Labs");
  EXPECT_EQ(back.comment, "a b c");
  EXPECT_EQ(back.values, p.values);
}

TEST(PresetWrite, ExactShape) {
  Preset p;
  p.name = "Eerie Muffin";
  p.category = "Bass";
  p.author = "Ostrel Labs";
  p.comment = "Random Bass, seed WBZ9G";
  p.product = "";  // present but empty: no line
  // Values are written in list order, unrounded. `p2 = 1.6` keeps its number while its comment
  // shows Triangle, the label of step 2 that 1.6 rounds to. Ids 0 and 99 have no row, so they get
  // no comment.
  p.values = {{1, 0.21615487f}, {2, 2.0f}, {3, 1.0f}, {2, 1.6f}, {0, 1.0f}, {99, 3.0f}};
  EXPECT_EQ(p.to_text(TABLE),
            "# weftline preset\n"
            "format = 1\n"
            "name = Eerie Muffin\n"
            "category = Bass\n"
            "author = Ostrel Labs\n"
            "comment = Random Bass, seed WBZ9G\n"
            "p1 = 0.21615487  # Balance\n"
            "p2 = 2  # Wave: Triangle\n"
            "p3 = 1  # Sustain: On\n"
            "p2 = 1.6  # Wave: Triangle\n"
            "p0 = 1\n"
            "p99 = 3\n");
  Preset bare;
  // The name line is written even when empty, because the reader refuses a text without one.
  EXPECT_EQ(bare.to_text(TABLE), "# weftline preset\nformat = 1\nname = \n");
  // Non-numbers are written as words and read back as such.
  Preset odd;
  // NaN has no step of its own, so the comment shows the first label, Off, while the value itself
  // stays `nan`. A continuous row has only its name in the comment.
  odd.values = {{3, std::numeric_limits<float>::quiet_NaN()}, {4, -std::numeric_limits<float>::infinity()}};
  EXPECT_EQ(odd.to_text(TABLE),
            "# weftline preset\nformat = 1\nname = \np3 = nan  # Sustain: Off\np4 = -inf  # Cutoff\n");
  const Preset back = parsed(odd.to_text(TABLE));
  EXPECT_TRUE(std::isnan(back.values[0].value));
  EXPECT_EQ(back.values[1].value, -std::numeric_limits<float>::infinity());
}

TEST(PresetApply, DefaultsClampingRoundingAndDuplicates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each want list has one value per TABLE row. In the last case NaN is the first entry for id 1
  // and still counts as the first: the later 0.25 is not used, and the row falls back to its
  // default of 0.5.
  const struct {
    std::vector<PresetValue> values;
    std::vector<float> want;
  } cases[] = {
      {{}, {0.5f, 0.0f, 0.0f, 2.0f}},
      {{{4, 0.2f}, {4, 0.9f}}, {0.5f, 0.0f, 0.0f, 0.2f}},         // first of two wins
      {{{1, 7.0f}, {4, -inf}}, {1.0f, 0.0f, 0.0f, -10.0f}},        // clamped when applied
      {{{2, 1.6f}, {3, 0.5f}}, {0.5f, 2.0f, 1.0f, 2.0f}},          // steps round, halves away
      {{{2, 9.0f}, {3, -3.0f}}, {0.5f, 2.0f, 0.0f, 2.0f}},
      {{{0, 1.0f}, {99, 1.0f}}, {0.5f, 0.0f, 0.0f, 2.0f}},         // unknown ids ignored
      {{{1, nan}, {1, 0.25f}, {4, -nan}}, {0.5f, 0.0f, 0.0f, 2.0f}},  // non-numbers: default
  };
  for (const auto& c : cases) {
    Preset p;
    p.values = c.values;
    EXPECT_EQ(p.values_for(TABLE), c.want);
  }
}

TEST(PresetApply, CaptureHoldsEveryRowInTableOrder) {
  // Values are matched to rows by position, so this array must follow TABLE; each takes the id of
  // its row.
  const std::array<float, 4> current = {0.75f, 2.0f, 1.0f, -3.5f};
  const Preset p = Preset::capture("Lead", TABLE, current);
  EXPECT_EQ(p.name, "Lead");
  const std::vector<PresetValue> want = {{1, 0.75f}, {2, 2.0f}, {3, 1.0f}, {4, -3.5f}};
  EXPECT_EQ(p.values, want);
  // Tests whether the fields are set at all, so an empty string would fail here too.
  EXPECT_FALSE(p.product || p.version || p.category || p.author || p.comment);
  // The full trip of capture, write, read and apply. Exact equality holds because the values lie
  // in range and the stepped ones are whole.
  EXPECT_EQ(parsed(p.to_text(TABLE)).values_for(TABLE),
            std::vector<float>(current.begin(), current.end()));
}

TEST(PresetOneLine, FoldsLineBreaksAndSpaces) {
  // A run of breaks and the spaces around it gives a single space. Spaces with no break among them
  // stay as they are, as the last case shows.
  EXPECT_EQ(one_line("a\r\n  b \n\n c"), "a b c");
  EXPECT_EQ(one_line(" \t\r\n "), "");
  EXPECT_EQ(one_line("single"), "single");
  EXPECT_EQ(one_line("keep  inner  spaces"), "keep  inner  spaces");
}

TEST(AppVersionCheck, MajorMinor) {
  using MM = std::optional<std::pair<uint64_t, uint64_t>>;
  // Three parts are needed, though only two are returned, and the third may carry a suffix:
  // `1.2.3-beta` gives 1 and 2. The largest 64-bit number is accepted, and one more gives nothing
  // instead of wrapping.
  const struct {
    std::string_view text;
    MM want;
  } cases[] = {
      {"0.1.7", MM{{0, 1}}},           {"1.2.3-beta", MM{{1, 2}}},  {" 2.10.0+build.5 ", MM{{2, 10}}},
      {"1.2", std::nullopt},           {"1.2.", std::nullopt},      {"1.x.0", std::nullopt},
      {"v1.2.3", std::nullopt},        {"", std::nullopt},          {"1..3", std::nullopt},
      {"18446744073709551616.0.0", std::nullopt}, {"18446744073709551615.0.0", MM{{UINT64_MAX, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(major_minor(c.text), c.want) << c.text;
}

TEST(AppVersionCheck, AcceptsSameProductAndMajorMinor) {
  const AppVersion app{"Poly-Zorbel", "0.1.7"};
  using O = std::optional<std::string_view>;
  // A missing product or version is no reason to refuse. The product is compared trimmed and
  // without regard to ASCII case, and the patch number is ignored, so 0.1.99 fits 0.1.7.
  const struct {
    O product;
    O version;
    std::string message;  // empty: accepted
  } cases[] = {
      {std::nullopt, std::nullopt, ""},
      {O{" POLY-ZORBEL "}, O{"0.1.99"}, ""},
      {std::nullopt, O{"0.1.0"}, ""},
      {O{"Other"}, O{"0.1.7"}, "it is a Other preset, not Poly-Zorbel"},
      {std::nullopt, O{"0.2.0"}, "it was made by Poly-Zorbel 0.2.0; this is 0.1.7, which reads 0.1.x"},
      {std::nullopt, O{"1.1.7"}, "it was made by Poly-Zorbel 1.1.7; this is 0.1.7, which reads 0.1.x"},
      {std::nullopt, O{" 1.2 "}, "its version \u201c1.2\u201d isn't major.minor.patch"},
  };
  for (const auto& c : cases) {
    const Status s = app.accepts(c.product, c.version);
    // The error is read only when there is one; an accepted preset is mapped to the empty message.
    EXPECT_EQ(s.ok() ? std::string() : s.error(), c.message);
  }
  const AppVersion odd{"Poly-Zorbel", "dev"};
  // A program version that cannot be read counts as 0.0, and a preset without a version counts as
  // 0.1.0. They differ, so even a preset that states nothing is refused here, while 0.1.7 accepts
  // it.
  EXPECT_EQ(odd.accepts(std::nullopt, std::nullopt).error(),
            "it was made by Poly-Zorbel 0.1.0; this is dev, which reads 0.0.x");
}

}  // namespace
}  // namespace weftline_model
