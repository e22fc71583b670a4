// Scala tunings through PolyZorbel.clap and the polyzorbel command: measured pitches, the state
// that keeps them, and malformed files refused with their line and what is wrong there.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "plugin_fixture.hpp"
#include "signal_measure.hpp"
#include "tool_fixture.hpp"
#include "weftline/editor/tuning.hpp"
#include "weftline_shell/state.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/params.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;
using Bytes = std::vector<uint8_t>;

constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 256;

// An equal division of the octave written out as a Scala scale: cents, then 2/1.
std::string equal_scale(int steps) {
  // Lines starting with "!" are comments in a Scala file. The first other line is the description
  // and the second the number of notes.
  std::string text = "! written out\n" + std::to_string(steps) + "-tone equal temperament\n " +
                     std::to_string(steps) + "\n!\n";
  // Writes steps - 1 notes, and the closing 2/1 brings the count to `steps`. The 1/1 is implied by
  // the format and not written.
  for (int i = 1; i < steps; ++i) {
    char line[32];
    // The decimal point is what marks a note as cents; without it the number would be read as a
    // ratio. For 19 steps the first line is 63.157895.
    std::snprintf(line, sizeof line, "%.6f\n", 1200.0 * i / steps);
    text += line;
  }
  return text + "2/1\n";
}

// A twelve-key mapping of every degree whose reference key plays `hz`.
std::string twelve_key_map(int reference_key, double hz) {
  char head[160];
  // The lines are, in order: map size, first and last key to retune, middle key, reference key,
  // its frequency, and the degree of the formal octave. Swapping two of them would still give
  // numbers, just a different mapping.
  std::snprintf(head, sizeof head, "12\n0\n127\n60\n%d\n%.6f\n12\n", reference_key, hz);
  std::string text = head;
  for (int i = 0; i < 12; ++i) text += std::to_string(i) + "\n";
  return text;
}

// A state of default values that plays the given files, as a project keeps it.
Bytes state_with(const std::optional<weftline::TuningFiles>& files) {
  weftline::UiPairs pairs;
  // Without files no tuning pairs are added, which gives the same kind of state as one saved with
  // no tuning loaded.
  if (files) weftline::append_tuning_pairs(*files, pairs);
  return weftline_shell::encode(zorbel::PARAMS, zorbel::param_defaults(), pairs,
                                std::numeric_limits<float>::quiet_NaN());
}

// Empty map name and text mean that there is no keyboard mapping.
weftline::TuningFiles scale_file(std::string text) {
  return {"scale.scl", std::move(text), "", ""};
}

// Positive when `hz` is the higher one: 880 against 440 gives 1200, and 440 against 880 gives
// -1200.
double cents(double hz, double reference_hz) { return 1200.0 * std::log2(hz / reference_hz); }

// Tests load a tuning through a state and then listen to it. Each measurement activates and
// deactivates the plug-in itself, so loads and measurements can be mixed freely in one test.
class TuningTest : public PluginTest {
 protected:
  // One held key through the plug-in as it stands: its pitch over 0.1 to 1 s.
  double key_hz(weftline_host::Plugin& p, int16_t key) {
    EXPECT_TRUE(p.activate(RATE, 1, BLOCK));
    p.start_processing();
    EventList events;
    events.note_on(0, key, 0.8);
    std::vector<float> left;
    AudioOut out(2, BLOCK);
    // Runs whole blocks until a second is covered: 48000 / 256 is 187.5, so 188 blocks. Each block
    // is given just its own slice of events, so the note-on arrives once, and with no note-off the
    // key stays held.
    for (uint64_t pos = 0; pos < static_cast<uint64_t>(RATE); pos += BLOCK) {
      p.process(BLOCK, events.block(pos, BLOCK), &out);
      left.insert(left.end(), out.data[0].begin(), out.data[0].end());
    }
    p.stop_processing();
    p.deactivate();
    // The first 0.1 s, 4800 samples, is left out so that the onset of the note does not disturb
    // the measurement.
    return signal_measure::pitch_hz(left, RATE, static_cast<std::size_t>(0.1 * RATE), left.size());
  }
  double key_hz(int16_t key) { return key_hz(*plugin, key); }
  void load(const std::optional<weftline::TuningFiles>& files) {
    // ASSERT returns from this helper and not from the test, so a refused state marks the test as
    // failed while its remaining checks still run.
    ASSERT_TRUE(plugin->load_state(state_with(files)));
  }
};

TEST_F(TuningTest, AnEqualTemperedScaleFileSoundsLikeTheBuiltInTuningOnTheDemoPhrasesKeys) {
  const int16_t keys[] = {48, 52, 53, 55, 57, 59, 60, 62, 64, 71, 72, 74, 76, 79};
  std::vector<double> built_in;
  // The built-in pitches have to be measured before the load below, which replaces the tuning of
  // this same plug-in.
  for (int16_t key : keys) built_in.push_back(key_hz(key));
  load(scale_file(equal_scale(12)));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_NEAR(cents(key_hz(keys[i]), built_in[i]), 0.0, 1.0) << "key " << keys[i];
  }
  // Comparing two measurements would not notice an error common to both, so one is also held
  // against a known pitch.
  EXPECT_NEAR(built_in[4], 220.0, 220.0 * 1e-3) << "the measure itself: key 57 is A3";
}

TEST_F(TuningTest, ANineteenToneScaleGivesItsIntervals) {
  load(scale_file(equal_scale(19)));
  const double base = key_hz(60);
  EXPECT_NEAR(cents(base, 261.6255653005986), 0.0, 1.0) << "the 1/1 stays on middle C";
  // Step 19 completes the octave and 24 goes beyond it, where the scale repeats: 1200 * 24 / 19 is
  // about 1515.8 cents.
  for (int step : {1, 2, 5, 11, 19, 24}) {
    EXPECT_NEAR(cents(key_hz(static_cast<int16_t>(60 + step)), base), 1200.0 * step / 19.0, 1.0)
        << step << " steps";
  }
}

TEST_F(TuningTest, AKeyboardMappingMovesTheReferenceNote) {
  struct Case {
    int reference_key;
    double hz;
    int16_t key;
    double expected_hz;  // of that key
  };
  // The second case is an octave above its reference, so 432 Hz doubles to 864. The last is three
  // semitones above key 57, so 440 * 2^(3/12) gives about 523.25 Hz.
  for (const Case c : {Case{69, 432.0, 69, 432.0}, Case{69, 432.0, 81, 864.0},
                       Case{57, 440.0, 57, 440.0}, Case{57, 440.0, 60, 440.0 * std::exp2(0.25)}}) {
    load(weftline::TuningFiles{"scale.scl", equal_scale(12), "map.kbm",
                               twelve_key_map(c.reference_key, c.hz)});
    EXPECT_NEAR(cents(key_hz(c.key), c.expected_hz), 0.0, 1.0)
        << "reference " << c.reference_key << " at " << c.hz << " Hz, key " << c.key;
  }
}

// Malformed tunings, each through the state and through the render command.
struct Malformed {
  std::string scale;
  // No value means that the case has a scale alone. The cases with a map pair it with a good
  // scale, so the map is the one thing wrong.
  std::optional<std::string> map;
  std::string message;  // after the file's name
};

const std::vector<Malformed>& malformed() {
  // The messages start at the extension so that each test can put its own prefix in front: "bad"
  // for a state, the full path for the command. A file that ends early is reported at the line
  // after its last. The final message has no line because it concerns the map as a whole: key 69
  // is entry 9 from middle key 60, and three entries are given.
  static const std::vector<Malformed> cases = {
      {"", std::nullopt, ".scl:1: expected a description line and the number of notes"},
      {"x\n0\n", std::nullopt, ".scl:2: expected the number of notes (1 to 1024), found \"0\""},
      {"x\n3\n100.0\n", std::nullopt, ".scl:4: expected 3 notes, found 1"},
      {"x\n3\n100.0\nabc\n2/1\n", std::nullopt, ".scl:4: \"abc\" is not a ratio"},
      {"x\n2\n0/1\n2/1\n", std::nullopt, ".scl:3: the ratio \"0/1\" must be above zero"},
      {"x\n1\n99999.0\n", std::nullopt, ".scl:3: \"99999.0\" is further than 48000 cents"},
      {equal_scale(12), "12\n0\n127\n60\n69\nabc\n12\n",
       ".kbm:6: expected the reference frequency"},
      {equal_scale(12), "12\n100\n50\n60\n69\n440.0\n12\n",
       ".kbm:3: the first key to retune (100) is above the last (50)"},
      {equal_scale(12), "12\n0\n127\n60\n69\n440.0\n12\n0\n1\nx\n",
       ".kbm: the reference key 69 is silent in the keyboard mapping"},
  };
  return cases;
}

TEST_F(TuningTest, AMalformedTuningInAStateIsRefusedWithItsLineAndChangesNothing) {
  // Starts from 19 tones rather than the default, so that falling back to the built-in tuning
  // would show up as a change.
  load(scale_file(equal_scale(19)));
  const auto before = plugin->save_state();
  ASSERT_TRUE(before);
  for (const Malformed& c : malformed()) {
    // Cleared for each case so that the last log entry can't be one left by the case before.
    host.logs.clear();
    const weftline::TuningFiles files{"bad.scl", c.scale, c.map ? "bad.kbm" : "",
                                      c.map.value_or("")};
    EXPECT_FALSE(plugin->load_state(state_with(files))) << c.message;
    ASSERT_FALSE(host.logs.empty()) << c.message;
    EXPECT_EQ(host.logs.back().severity, CLAP_LOG_ERROR);
    EXPECT_NE(host.logs.back().message.find("invalid tuning in state: bad" + c.message),
              std::string::npos)
        << host.logs.back().message;
    // Compares the saved bytes, so a refused state may not alter parameters either.
    EXPECT_EQ(plugin->save_state(), before) << c.message;
  }
  // Listens as well, since the saved state and what sounds could disagree. A step is about 63.2
  // cents here and would be 100 in equal temperament.
  EXPECT_NEAR(cents(key_hz(61), key_hz(60)), 1200.0 / 19.0, 1.0) << "still the 19-tone scale";
}

TEST_F(TuningTest, TheStateKeepsTheTuningAndAStateWithoutOneClearsIt) {
  load(
      weftline::TuningFiles{"nineteen.scl", equal_scale(19), "map.kbm", twelve_key_map(60, 300.0)});
  EventList events;
  // Moves a parameter off its default so that the round trip carries more than the tuning. The
  // plug-in is not active here, so the event goes in through flush and not process.
  events.param(0, 5, 0.3);
  plugin->flush(events.all(), nullptr);
  const auto saved = plugin->save_state();
  ASSERT_TRUE(saved);

  auto other = create();
  ASSERT_TRUE(other->init());
  ASSERT_TRUE(other->load_state(*saved));
  // A state loaded into a second instance must save to the same bytes again.
  EXPECT_EQ(other->save_state(), saved);
  // The mapping sets key 60 itself to 300 Hz. The tolerance of 6e-4 is about one cent.
  EXPECT_NEAR(key_hz(*other, 60), 300.0, 300.0 * 6e-4);
  EXPECT_NEAR(cents(key_hz(*other, 61), 300.0), 1200.0 / 19.0, 1.0);

  // A chunk from before tunings (no tuning pairs) plays equal temperament and clears the tuning.
  const double before = key_hz(*other, 61);
  ASSERT_TRUE(other->load_state(state_with(std::nullopt)));
  const double after = key_hz(*other, 61);
  EXPECT_NE(after, before);
  // With the tuning gone, key 61 drops from about 311.1 Hz, one nineteenth of an octave above 300,
  // to about 277.2 Hz.
  EXPECT_NEAR(after, 440.0 * std::exp2((61 - 69) / 12.0), 0.3);
  const auto cleared = other->save_state();
  ASSERT_TRUE(cleared);
  // The view borrows the bytes of `cleared`, which has to outlive it.
  const std::string_view text(reinterpret_cast<const char*>(cleared->data()), cleared->size());
  EXPECT_EQ(text.find("tuning."), std::string_view::npos);
  // Shows that the text searched for does appear when a tuning is saved; otherwise the absence
  // check above could pass for the wrong reason.
  EXPECT_NE(std::string_view(reinterpret_cast<const char*>(saved->data()), saved->size())
                .find("tuning.scale"),
            std::string_view::npos);
}

TEST_F(TuningTest, KeysTheMappingLeavesOutPlayNothing) {
  // The map announces 12 entries but lists three: degree 0, a silent key and degree 2. Key 61
  // falls on the "x" and key 63 on an entry that isn't there.
  load(weftline::TuningFiles{"scale.scl", equal_scale(12), "gaps.kbm",
                             "12\n0\n127\n60\n60\n261.6255653\n12\n0\nx\n2\n"});
  EXPECT_GT(key_hz(60), 0.0);
  EXPECT_EQ(key_hz(61), 0.0) << "silent";
  EXPECT_EQ(key_hz(63), 0.0) << "past the mapping's entries";
}

TEST_F(TuningTest, TakingATuningOnTheAudioThreadAllocatesNothing) {
  ASSERT_TRUE(plugin->activate(RATE, 1, BLOCK));
  plugin->start_processing();
  AudioOut out(2, BLOCK);
  EventList events;
  events.note_on(0, 60, 0.8);
  // The first note starts before any counting, so what is measured later is taking the tuning and
  // not the first block.
  plugin->process(BLOCK, events.all(), &out);
  // The second scale replaces a loaded tuning, where the first replaced the built-in one.
  for (const int steps : {19, 31}) {
    // Loading may allocate, so it is done before the watch is created; just the process calls
    // after it are counted.
    ASSERT_TRUE(plugin->load_state(state_with(scale_file(equal_scale(steps)))));
    alloc_counter::Watch watch;
    // The note-on is sent again in the first block that can see the new tuning, and the block
    // after it has no events at all.
    plugin->process(BLOCK, events.all(), &out);
    plugin->process(BLOCK, nullptr, &out);
    EXPECT_EQ(watch.allocations(), 0u) << steps;
  }
  plugin->stop_processing();
  plugin->deactivate();
}

// ---- the render command ----

class TuningToolTest : public ToolTest {
 protected:
  // The samples of a float WAV file as libsndfile writes it, interleaved.
  static std::vector<float> wav_samples(const fs::path& file);
};

std::vector<float> TuningToolTest::wav_samples(const fs::path& file) {
  const std::string bytes = slurp(file);
  // Skips "RIFF", the file size and "WAVE", four bytes each, to reach the first chunk.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    // Copied rather than cast because the offset need not be aligned. WAV sizes are little-endian,
    // so this expects a little-endian machine.
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      // Takes the smaller of the declared size and the bytes really there, so a size that is too
      // large can't make the copy read past the end.
      std::vector<float> samples(std::min<std::size_t>(size, bytes.size() - at - 8) / 4);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 4);
      return samples;
    }
    // Chunks are padded to an even length that their size leaves out: a size of 5 advances by 8 +
    // 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST_F(TuningToolTest, AnEqualTemperedScaleRendersTheDemoPhraseAsTheBuiltInTuningDoes) {
  const fs::path scl = dir / "twelve.scl";
  std::ofstream(scl) << equal_scale(12);
  const fs::path plain = dir / "plain.wav", tuned = dir / "tuned.wav";
  ASSERT_EQ(tool(plugin() + "render --tail 0.5 -o '" + plain.string() + "'").status, 0);
  const ToolResult r =
      tool(plugin() + "render --tail 0.5 --scl '" + scl.string() + "' -o '" + tuned.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<float> a = wav_samples(plain), b = wav_samples(tuned);
  // The loop below indexes both renders by the length of the first, so equal lengths have to be
  // settled beforehand.
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 0u);
  // Pitches a cent apart would drift a whole cycle apart within seconds; these stay together.
  float peak = 0.0f, difference = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    peak = std::max(peak, std::fabs(a[i]));
    difference = std::max(difference, std::fabs(a[i] - b[i]));
  }
  // The limit scales with the loudest sample, so it does not depend on how loud the phrase is
  // rendered.
  EXPECT_LT(difference, 1e-4f * peak);
}

TEST_F(TuningToolTest, MalformedFilesAreNamedWithTheirLineAndNothingIsRendered) {
  for (const Malformed& c : malformed()) {
    const fs::path scl = dir / "bad.scl", kbm = dir / "bad.kbm", wav = dir / "out.wav";
    // Opening the file truncates it, so every case starts with just its own text.
    std::ofstream(scl) << c.scale;
    std::string args = plugin() + "render --scl '" + scl.string() + "' -o '" + wav.string() + "'";
    // A bad.kbm left by an earlier case does no harm, because it is passed on the command line
    // just for cases that have a map.
    if (c.map) {
      std::ofstream(kbm) << *c.map;
      args += " --kbm '" + kbm.string() + "'";
    }
    const ToolResult r = tool(args);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find((dir / "bad").string() + c.message), std::string::npos)
        << c.message << "\n"
        << r.err;
    // All cases share this output path, so the tuning must be checked before the output is
    // created, or the file would be found here.
    EXPECT_FALSE(fs::exists(wav)) << c.message;
  }
  const ToolResult missing = tool(plugin() + "render --scl '" + (dir / "none.scl").string() + "'");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("none.scl: not a file that can be read"), std::string::npos)
      << missing.err;
  // bad.kbm still exists from the loop, so the complaint has to be about the absent --scl and not
  // about an unreadable file.
  const ToolResult lonely = tool(plugin() + "render --kbm '" + (dir / "bad.kbm").string() + "'");
  EXPECT_NE(lonely.status, 0);
  EXPECT_NE(lonely.err.find("--kbm needs a scale"), std::string::npos) << lonely.err;
}

}  // namespace
