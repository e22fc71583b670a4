// The editor's tuning: read through the product's reader, kept as state pairs, refused whole when
// malformed, and handed to the audio side over the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "editor_fixture.hpp"
#include "weftline/editor/tuning.hpp"

namespace {

using namespace editor_fixture;
using weftline::EditorState;
using weftline::Tuning;
using weftline::TuningFiles;
using weftline::UiPairs;

// A stand-in for a product's reader: a scale text "shift N" plays every key N semitones up; a
// mapping text "silent K" silences key K; anything else is refused, naming the file.
weftline::Result<Tuning> shift_reader(TuningFiles files) {
  Tuning tuning;
  int shift = 0;
  // sscanf returns the number of conversions, so "flat 2" gives 0 and an empty text gives EOF;
  // comparing with 1 refuses both.
  if (std::sscanf(files.scale_text.c_str(), "shift %d", &shift) != 1) {
    return weftline_model::error(files.scale_name + ":1: not a shift");
  }
  // Key 0 ends up holding the shift itself, which is why played() can read the whole tuning back
  // from note[0].
  for (int k = 0; k < weftline_bridge::TUNED_KEYS; ++k) tuning.keys.note[k] = k + shift;
  int silent = 0;
  // An empty mapping text means there is no mapping, not a malformed one: each key keeps its
  // shifted note.
  if (!files.map_text.empty()) {
    if (std::sscanf(files.map_text.c_str(), "silent %d", &silent) != 1) {
      return weftline_model::error(files.map_name + ":1: not a silence");
    }
    tuning.keys.note[silent] = std::nan("");
  }
  tuning.description = "shifted by " + std::to_string(shift);
  // The move comes last because the texts and names in files are read by the checks and messages
  // above.
  tuning.files = std::move(files);
  return tuning;
}

class TuningSessionTest : public ::testing::Test {
 protected:
  // The ui end moves into the state while the engine end stays in linked, so a test can act as the
  // audio side of the same link.
  TuningSessionTest() : linked(link()), state(LAYOUT, SPECS, bindings(), std::move(linked.ui)) {
    state.set_tuning_reader(shift_reader);
  }
  // What the audio side plays now, as the shift of key 0 (none: its own tuning).
  std::optional<double> played() {
    (void)linked.engine.take_tuning();
    const weftline_bridge::KeyTuning* keys = linked.engine.tuning();
    return keys ? std::optional(keys->note[0]) : std::nullopt;
  }
  // linked has to stay declared before state: members are initialised in this order, and state's
  // initialiser moves linked.ui out.
  Linked linked;
  EditorState state;
};

TEST_F(TuningSessionTest, ALoadedTuningIsPlayedKeptAsPairsAndCleared) {
  // Without a tuning the state holds just the two page pairs; this is the baseline that the counts
  // further down build on.
  EXPECT_EQ(state.ui_state(), (UiPairs{{"page.fx", "0"}, {"page.mod", "0"}}));
  // The mapping's name and text are empty here, and the expected pairs below show that no mapping
  // pair is written for them.
  ASSERT_TRUE(state.load_tuning({"up.scl", "shift 2", "", ""}).ok());
  EXPECT_EQ(played(), 2.0);
  ASSERT_TRUE(state.tuning());
  EXPECT_EQ(state.tuning()->description, "shifted by 2");
  EXPECT_EQ(state.ui_state(), (UiPairs{{"page.fx", "0"},
                                       {"page.mod", "0"},
                                       {"tuning.scale-file", "up.scl"},
                                       {"tuning.scale", "shift 2"}}));
  ASSERT_TRUE(state.load_tuning({"up.scl", "shift 3", "gap.kbm", "silent 5"}).ok());
  const UiPairs saved = state.ui_state();
  // Two page pairs, two for the scale and two for the mapping.
  EXPECT_EQ(saved.size(), 6u);

  Linked other_link = link();
  EditorState other(LAYOUT, SPECS, bindings(), std::move(other_link.ui));
  other.set_tuning_reader(shift_reader);
  // The result has two layers: ok() says the pairs were not refused, and the optional inside says
  // whether they held a tuning. Both are checked before the tuning is moved out into play_tuning.
  auto read = other.read_state_tuning(saved);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_TRUE(*read);
  other.restore_ui_state(saved);
  other.play_tuning(std::move(*read));
  EXPECT_EQ(other.ui_state(), saved);
  (void)other_link.engine.take_tuning();
  ASSERT_NE(other_link.engine.tuning(), nullptr);
  // "silent 5" has survived the trip through the pairs. NaN compares unequal even to itself, so
  // this needs isnan rather than an equality check.
  EXPECT_TRUE(std::isnan(other_link.engine.tuning()->note[5]));

  // Clearing also has to cross the link: played() takes what was sent and then finds no key
  // tuning, so the audio side is back on its own.
  state.clear_tuning();
  EXPECT_EQ(played(), std::nullopt);
  EXPECT_FALSE(state.tuning());
  EXPECT_EQ(state.ui_state().size(), 2u);
}

TEST_F(TuningSessionTest, AMalformedTuningIsRefusedAndChangesNothing) {
  ASSERT_TRUE(state.load_tuning({"up.scl", "shift 2", "", ""}).ok());
  // Besides checking the value, played() takes the good tuning off the link. Without that, the
  // take_tuning() check in the loop would find this one and fail.
  EXPECT_EQ(played(), 2.0);
  const UiPairs before = state.ui_state();
  struct Case {
    TuningFiles files;
    std::string message;
  };
  // One byte over the limit. The text is no valid shift either, so getting the size message shows
  // that the size is checked ahead of the reader's verdict.
  const std::string huge(weftline::MAX_TUNING_TEXT + 1, 's');
  const Case cases[] = {
      {{"bad.scl", "flat 2", "", ""}, "bad.scl:1: not a shift"},
      {{"up.scl", "shift 1", "bad.kbm", "loud"}, "bad.kbm:1: not a silence"},
      {{"huge.scl", huge, "", ""}, "huge.scl: larger than 65535 bytes, too large to keep"},
  };
  for (const Case& c : cases) {
    const weftline::Status status = state.load_tuning(c.files);
    ASSERT_FALSE(status.ok());
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(status.error().rfind(c.message, 0), 0u) << status.error();
    EXPECT_EQ(state.ui_state(), before);
    EXPECT_FALSE(linked.engine.take_tuning()) << "nothing went to the audio side";

    // The same files again as a saved state would carry them: append_tuning_pairs writes them
    // unchecked, and reading them back must refuse with the same message.
    UiPairs pairs;
    weftline::append_tuning_pairs(c.files, pairs);
    const auto read = state.read_state_tuning(pairs);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().rfind(c.message, 0), 0u) << read.error();
  }
}

TEST_F(TuningSessionTest, StatesWithoutTuningPairsHoldNoneAndReadersOnlyReadWhenGiven) {
  // The bare key "tuning" is not one of the tuning's pairs, so it is passed over instead of being
  // taken for a damaged tuning.
  const auto none = state.read_state_tuning(UiPairs{{"page.fx", "1"}, {"tuning", "x"}});
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
  // A pair of a tuning without its scale is a damaged tuning, not none.
  EXPECT_FALSE(state.read_state_tuning(UiPairs{{"tuning.map", "silent 3"}}).ok());

  // An editor without a reader passes the pairs over, as a build without tunings does: the
  // restore takes the rest of the state and saves nothing of the tuning again.
  Linked other_link = link();
  EditorState plain(LAYOUT, SPECS, bindings(), std::move(other_link.ui));
  const UiPairs saved{
      {"page.fx", "1"}, {"tuning.scale-file", "up.scl"}, {"tuning.scale", "shift 2"}};
  const auto read = plain.read_state_tuning(saved);
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(*read);
  plain.restore_ui_state(saved);
  // page.mod was not among the saved pairs and still reads "0".
  EXPECT_EQ(plain.ui_state(), (UiPairs{{"page.fx", "1"}, {"page.mod", "0"}}));
  EXPECT_FALSE(plain.load_tuning({"up.scl", "shift 2", "", ""}).ok());
}

TEST(TuningFile, IsReadWholeWithinTheLimitAsValidText) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("weftline-tuning-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path is handed to the reader. Binary mode keeps the bytes exactly as given.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const auto latin1 = weftline::read_tuning_file(write("latin1.scl", "! caf\xe9\nx\n1\n2/1\n"));
  ASSERT_TRUE(latin1.ok()) << latin1.error();
  // A lone 0xE9 is not valid UTF-8, so that one byte becomes the three bytes of U+FFFD; the text
  // around it is unchanged.
  EXPECT_EQ(*latin1, "! caf\xef\xbf\xbd\nx\n1\n2/1\n");
  const std::string at_limit(weftline::MAX_TUNING_TEXT, 'a');
  // The limit is inclusive: 65535 bytes are read whole, and one more is refused below.
  EXPECT_EQ(*weftline::read_tuning_file(write("limit.scl", at_limit)), at_limit);
  const auto over = weftline::read_tuning_file(write("over.scl", at_limit + "a"));
  ASSERT_FALSE(over.ok());
  EXPECT_NE(over.error().find("over.scl: larger than 65535 bytes"), std::string::npos);
  const auto folder = weftline::read_tuning_file(dir.string());
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().find("not a file that can be read"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
