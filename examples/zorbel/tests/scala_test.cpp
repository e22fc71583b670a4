// Scala scales and keyboard mappings: reading them, refusing malformed lines by file and line, and
// the key frequencies they give.
#include "zorbel/scala.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zorbel/tuning.hpp"

namespace zorbel::scala {
namespace {

// Mixes in what a reader must put up with: comments before and between the lines, leading spaces,
// "200." without decimals, and words after a note.
constexpr std::string_view EQUAL_12 =
    "! equal.scl\n"
    "!\n"
    "Twelve equal steps\n"
    " 12\n"
    "!\n"
    " 100.0\n 200.\n 300.0\n 400.0\n 500.0\n 600.0\n 700.0\n 800.0\n 900.0\n 1000.0\n 1100.0\n"
    " 2/1 the octave\n";

// Equal temperament with key 69 at 440 Hz; key 60 gives about 261.63.
double equal_hz(int key) { return 440.0 * std::exp2((key - 69) / 12.0); }

Scale scale_of(std::string_view text) {
  auto scale = parse_scale(text, "test.scl");
  // ASSERT can't be used in a function that returns a value, so a failed read is recorded here and
  // an empty scale lets the test go on. The ASSERT on the size in the caller then stops it before
  // any indexing.
  EXPECT_TRUE(scale) << scale.error();
  return scale ? *scale : Scale{};
}

KeyboardMap map_of(std::string_view text) {
  auto map = parse_keyboard_map(text, "test.kbm");
  EXPECT_TRUE(map) << map.error();
  return map ? *map : KeyboardMap{};
}

TEST(ScalaScale, ReadsCentsRatiosAndTheDescription) {
  const Scale scale = scale_of(EQUAL_12);
  EXPECT_EQ(scale.description, "Twelve equal steps");
  ASSERT_EQ(scale.cents.size(), 12u);
  // The 1/1 is not stored, so index 0 is the first step above it and the last entry is the
  // interval at which the scale repeats.
  EXPECT_DOUBLE_EQ(scale.cents[1], 200.0);
  EXPECT_DOUBLE_EQ(scale.cents[11], 1200.0);

  const Scale just = scale_of("Just\r\n3\r\n5/4\r\n3/2 fifth\r\n2\r\n");  // CRLF, a bare integer
  ASSERT_EQ(just.cents.size(), 3u);
  // A ratio becomes 1200 * log2 of itself: 5/4 gives 386.3137 cents.
  EXPECT_NEAR(just.cents[0], 386.3137, 1e-4);
  EXPECT_NEAR(just.cents[1], 701.9550, 1e-4);
  EXPECT_DOUBLE_EQ(just.cents[2], 1200.0);

  EXPECT_DOUBLE_EQ(scale_of("\n1\n-50.0\n").cents[0], -50.0);  // empty description, a step down
}

constexpr std::string_view A440_WITH_GAP =
    "! 12 keys, A = 440 Hz, C# left silent\n"
    "12\n0\n127\n60\n69\n440.0\n12\n"
    "! mapping\n"
    "0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";

TEST(ScalaKeyboardMap, ReadsTheHeaderAndTheMapping) {
  const KeyboardMap map = map_of(A440_WITH_GAP);
  EXPECT_EQ(map.size, 12);
  EXPECT_EQ(map.middle_key, 60);
  EXPECT_EQ(map.reference_key, 69);
  EXPECT_DOUBLE_EQ(map.reference_hz, 440.0);
  EXPECT_EQ(map.octave_degree, 12);
  ASSERT_EQ(map.mapping.size(), 12u);
  // A silent key is kept as an empty entry instead of being dropped, so the entries after it keep
  // their positions.
  EXPECT_FALSE(map.mapping[1]);
  EXPECT_EQ(map.mapping[11], 11);

  // A short mapping leaves the keys after it silent.
  EXPECT_EQ(map_of("4\n0\n127\n60\n60\n261.6\n3\n0\n1\n").mapping.size(), 2u);
}

TEST(ScalaFiles, NameFileLineAndReasonOfEveryMalformedLine) {
  enum class Kind { Scale, Map };
  struct Case {
    Kind kind;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {Kind::Scale, "", "test.scl:1: expected a description line and the number of notes"},
      {Kind::Scale, "! only a comment\nname\n", "test.scl:3: expected a description line and the number"},
      {Kind::Scale, "name\ntwelve\n", "test.scl:2: expected the number of notes (1 to 1024), found \"twelve\""},
      {Kind::Scale, "name\n0\n", "test.scl:2: expected the number of notes (1 to 1024), found \"0\""},
      {Kind::Scale, "name\n2000\n", "test.scl:2: expected the number of notes (1 to 1024)"},
      {Kind::Scale, "name\n2\n100.0\n", "test.scl:4: expected 2 notes, found 1"},
      {Kind::Scale, "name\n1\n\n", "test.scl:3: expected a note (cents or a ratio), found nothing"},
      {Kind::Scale, "name\n1\nabc\n", "test.scl:3: \"abc\" is not a ratio"},
      {Kind::Scale, "name\n1\n-3/2\n", "test.scl:3: \"-3/2\" is not a ratio"},
      {Kind::Scale, "name\n1\n0/1\n", "test.scl:3: the ratio \"0/1\" must be above zero"},
      {Kind::Scale, "name\n1\n3/0\n", "test.scl:3: the ratio \"3/0\" must be above zero"},
      {Kind::Scale, "name\n1\n1.2.3\n", "test.scl:3: \"1.2.3\" is not a number of cents"},
      {Kind::Scale, "name\n1\n99999.0\n", "test.scl:3: \"99999.0\" is further than 48000 cents from the 1/1"},
      {Kind::Scale, "name\n1\n99999999999999999999999/1\n", "is not a ratio"},
      {Kind::Map, "", "test.kbm:1: expected the size of the map, found the end of the file"},
      {Kind::Map, "0\n0\n127\n60\n", "test.kbm:5: expected the reference key, found the end of the file"},
      {Kind::Map, "-1\n0\n127\n60\n69\n440.0\n0\n", "test.kbm:1: expected the size of the map (0 to 65535)"},
      {Kind::Map, "0\n0\n128\n60\n69\n440.0\n0\n", "test.kbm:3: expected the last key to retune (0 to 127)"},
      {Kind::Map, "0\n100\n20\n60\n69\n440.0\n0\n", "test.kbm:3: the first key to retune (100) is above the last (20)"},
      {Kind::Map, "0\n0\n127\n60\n69\nloud\n0\n", "test.kbm:6: expected the reference frequency in Hz"},
      {Kind::Map, "0\n0\n127\n60\n69\n-440.0\n0\n", "test.kbm:6: expected the reference frequency in Hz"},
      {Kind::Map, "0\n0\n127\n60\n69\n440.0\nx\n", "test.kbm:7: expected the formal octave's degree"},
      {Kind::Map, "2\n0\n127\n60\n69\n440.0\n0\n1\ny\n", "test.kbm:9: expected a scale degree or \"x\""},
      {Kind::Scale, "larger", "test.scl:1: larger than 1048576 bytes: not a scale"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // "larger" is a marker and not file content. It is replaced by a text one byte over the limit,
    // too long to write out in the table.
    if (text == "larger") text.assign(MAX_FILE_BYTES + 1, 'a');
    // The two readers return different types, so both results are reduced to a plain status that
    // one check can handle.
    const weftline_model::Status read = c.kind == Kind::Scale
                                            ? parse_scale(text, "test.scl").status()
                                            : parse_keyboard_map(text, "test.kbm").status();
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().find(c.message), std::string::npos) << c.text << " gave: " << read.error();
  }
  // Every bad line is reported, not just the first.
  const auto two = parse_scale("name\n3\nfoo\n! comment\n200.0\nbar\n", "two.scl");
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error(), "two.scl:3: \"foo\" is not a ratio\ntwo.scl:6: \"bar\" is not a ratio");
}

TEST(ScalaKeys, TwelveEqualStepsAreEqualTemperament) {
  // A default KeyboardMap maps linearly: every key is one scale step from the next, with the 1/1
  // on key 60.
  const auto keys = key_frequencies(scale_of(EQUAL_12), KeyboardMap{});
  ASSERT_TRUE(keys) << keys.error();
  for (int key = 0; key < KEY_COUNT; ++key) {
    // Stops before the value is read, since a silent key has none.
    ASSERT_TRUE((*keys)[key]) << key;
    EXPECT_NEAR(*(*keys)[key] / equal_hz(key), 1.0, 1e-12) << key;
  }
}

TEST(ScalaKeys, TheMappingPlacesDegreesSilencesKeysAndKeepsOthersEqual) {
  const KeyboardMap gap = map_of(A440_WITH_GAP);
  const auto keys = key_frequencies(scale_of(EQUAL_12), gap);
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_DOUBLE_EQ(*(*keys)[69], 440.0);
  // The mapping repeats every 12 keys in both directions from middle key 60. Key 49 is 11 below it
  // and must wrap round to entry 1, the "x".
  for (int key : {1, 49, 61, 73, 121}) EXPECT_FALSE((*keys)[key]) << key;  // every C#
  EXPECT_NEAR(*(*keys)[48] / equal_hz(48), 1.0, 1e-12);

  // A scale repeating at the fifth, mapped linearly from middle C: each key is a fifth up.
  const auto fifths = key_frequencies(scale_of("fifths\n1\n3/2\n"), KeyboardMap{});
  ASSERT_TRUE(fifths);
  // Two keys up are two fifths, 1.5 * 1.5 = 2.25, and one key down is 1 / 1.5 = 2/3.
  EXPECT_NEAR(*(*fifths)[62] / *(*fifths)[60], 2.25, 1e-12);
  EXPECT_NEAR(*(*fifths)[59] / *(*fifths)[60], 2.0 / 3.0, 1e-12);

  // Outside the retuned range the keys stay equal-tempered.
  KeyboardMap narrow;
  narrow.first_key = 48;
  narrow.last_key = 72;
  const auto partial = key_frequencies(scale_of("fifths\n1\n3/2\n"), narrow);
  ASSERT_TRUE(partial);
  // Key 30 lies below the first key to retune, so the fifths must not reach it.
  EXPECT_DOUBLE_EQ(*(*partial)[30], equal_hz(30));
  EXPECT_NEAR(*(*partial)[61] / *(*partial)[60], 1.5, 1e-12);

  // Far keys of a wide scale fall out of range instead of becoming infinite.
  const auto wide = key_frequencies(scale_of("wide\n1\n40000.0\n"), KeyboardMap{});
  ASSERT_TRUE(wide);
  for (const auto& hz : *wide) {
    if (hz) {
      EXPECT_TRUE(std::isfinite(*hz) && *hz > 0.0);
    }
  }
  // Each key is 40000 cents, or 33.3 octaves, above the last. Key 127 is 67 keys above the middle,
  // over 2200 octaves, while a double ends near 2^1024, so it is left without a frequency.
  EXPECT_FALSE((*wide)[127]);
}

TEST(ScalaKeys, ASilentReferenceKeyIsAnError) {
  KeyboardMap map = map_of(A440_WITH_GAP);
  // Key 61 falls on the "x". The other pitches are worked out from the reference key, so it has to
  // have a degree of its own.
  map.reference_key = 61;
  const auto keys = key_frequencies(scale_of(EQUAL_12), map);
  ASSERT_FALSE(keys);
  // The message carries no file or line because this step works on maps already read; a caller
  // that knows the file puts its name in front.
  EXPECT_EQ(keys.error(), "the reference key 61 is silent in the keyboard mapping");
}

// The reader the editor is given: key pitches as note numbers, the name it shows, and every
// problem of both files at once.
TEST(ScalaTuning, GivesNoteNumbersANameAndEveryProblem) {
  const auto equal = read_tuning({"equal.scl", std::string(EQUAL_12), "", ""});
  ASSERT_TRUE(equal) << equal.error();
  // Pitches are given as fractional note numbers, so in equal temperament each key's value is its
  // own number.
  for (int key = 0; key < KEY_COUNT; ++key) EXPECT_NEAR(equal->keys.note[key], key, 1e-9) << key;
  EXPECT_EQ(equal->description, "Twelve equal steps");

  // The first line holds just spaces. It still counts as the description, so the 12 after it is
  // read as the number of notes.
  const std::string blank =
      "  \n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n"
      "1100.0\n2/1\n";
  const auto mapped = read_tuning({"blank.scl", blank, "gap.kbm", std::string(A440_WITH_GAP)});
  ASSERT_TRUE(mapped) << mapped.error();
  EXPECT_EQ(mapped->description, "blank.scl / gap.kbm") << "a blank description gives the name";
  // A silent key is NaN in this form, which needs isnan because NaN compares unequal even to
  // itself.
  EXPECT_TRUE(std::isnan(mapped->keys.note[61]));
  EXPECT_NEAR(mapped->keys.note[69], 69.0, 1e-9);
  EXPECT_EQ(mapped->files.map_name, "gap.kbm");

  const auto both = read_tuning({"a.scl", "x\n1\nabc\n", "b.kbm", "z\n"});
  ASSERT_FALSE(both);
  const std::string_view first_two = "a.scl:3: \"abc\" is not a ratio\nb.kbm:1: expected the size";
  // The scale's problems come before the map's. Just the start is compared, so the map's reader
  // may go on to report more about the same short file.
  EXPECT_TRUE(both.error().starts_with(first_two)) << both.error();
}

}  // namespace
}  // namespace zorbel::scala
