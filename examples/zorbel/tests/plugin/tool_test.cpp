// The polyzorbel command end to end: info, rendering MIDI with tempo changes, and its errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// A one-track file at 480 ticks per beat: 60 BPM, a note on at 0, 120 BPM from tick 480, note off at
// tick 960, so the note ends at 1 s + 0.5 s.
std::vector<unsigned char> midi_with_tempo_change() {
  // Each event opens with its delta time as a variable-length number, seven bits per byte: 0x83
  // 0x60 is 3 * 128 + 96 = 480 ticks. The tempo bytes are big-endian, so 0x0F4240 is 1 000 000 and
  // 0x07A120 is 500 000.
  std::vector<unsigned char> track = {
      0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tempo 1 000 000 us per beat
      0x00, 0x90, 0x3C, 0x64,                    // note on C4
      0x83, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // +480: tempo 500 000 us per beat
      0x83, 0x60, 0x80, 0x3C, 0x40,              // +480: note off
      0x00, 0xFF, 0x2F, 0x00};
  // The header holds a length of 6, format 0, one track and the division 0x01E0 = 480. The track
  // length is four big-endian bytes of which just the last is filled in, so the track must stay
  // below 256 bytes; it has 28 now.
  std::vector<unsigned char> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                     'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(track.size())};
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// Samples fragments of the listing in both forms rather than comparing it whole, so new parameters
// don't break the test. A fragment that joins id and name fails when either of them changes.
TEST_F(ToolTest, InfoListsEveryParameter) {
  const ToolResult r = tool(plugin() + "info --json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"id\": \"labs.ostrel.weftline.zorbel\""), std::string::npos);
  EXPECT_NE(r.out.find("{\"id\": 117, \"name\": \"Fix\""), std::string::npos);
  EXPECT_NE(r.out.find("\"default_text\": \"8'\""), std::string::npos);
  const ToolResult table = tool(plugin() + "info");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("Reverb Low Cut"), std::string::npos);
}

TEST_F(ToolTest, InfoListsTheDialectsAndWhatIsModulatable) {
  const ToolResult table = tool(plugin() + "info");
  ASSERT_EQ(table.status, 0) << table.err;
  // The newline right after MIDI MPE makes the check fail if another dialect is appended to the
  // line.
  EXPECT_NE(table.out.find("note input: \"notes\", dialects: CLAP (preferred) MIDI MIDI MPE\n"),
            std::string::npos)
      << table.out;
  // The spacing is part of the expected text, and the newline after "key" rules out any further
  // modulation scope for this parameter.
  EXPECT_NE(table.out.find("  10  Low Pass             global, note id, key\n"), std::string::npos)
      << table.out;
  // Stop must not be listed as modulatable. An absence check passes trivially if the column widths
  // are wrong, so it leans on the Low Pass check before it, which uses the same name column.
  EXPECT_EQ(table.out.find("  11  Stop                 global"), std::string::npos) << table.out;
  const ToolResult json = tool(plugin() + "info --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"dialects\": [\"CLAP\", \"MIDI\", \"MIDI MPE\"], "
                          "\"preferred_dialect\": \"CLAP\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"Reso\", \"flags\": \"automatable,modulatable\""),
            std::string::npos);
}

TEST_F(ToolTest, InfoListsTheRemotePagesByName) {
  const ToolResult table = tool(plugin() + "info");
  ASSERT_EQ(table.status, 0) << table.err;
  // A page has eight slots. This one fills three, and the five empty ones must still be printed as
  // dashes to keep the positions visible.
  EXPECT_NE(table.out.find("   8  Effects / Output:  Gain  Trim  Limit  -  -  -  -  -\n"), std::string::npos)
      << table.out;
  const ToolResult json = tool(plugin() + "info --json");
  ASSERT_EQ(json.status, 0) << json.err;
  // The object closes without a comma before the newline, so this page has to be the last one
  // listed. The eight ids lie 7 apart, from 43 to 92.
  EXPECT_NE(json.out.find("{\"id\": 9, \"section\": \"Matrix\", \"name\": \"Mod Depths\", "
                          "\"params\": [43, 50, 57, 64, 71, 78, 85, 92]}\n"),
            std::string::npos);
}

// Points XDG_DATA_HOME at a scratch directory holding one good and one broken preset, so the user
// presets found are the ones written here and not those of the person running the test.
TEST_F(ToolTest, IndexPrintsWhatAHostsIndexerReceives) {
  const fs::path presets = dir / "data" / "Poly-Zorbel" / "presets";
  // An ofstream does not create directories, so the whole path has to exist before the two presets
  // are written.
  fs::create_directories(presets);
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the command reads it.
  std::ofstream(presets / "Mine.preset") << "# weftline preset\nname = Mine\ncategory = Pad\n";
  std::ofstream(presets / "Broken.preset") << "# weftline preset\n";
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The text is copied because setenv may invalidate the pointer getenv returned. After that,
  // `saved` serves just to tell whether the variable was set at all.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  const ToolResult r = tool(plugin() + "index");
  // The variable is put back before the first assertion, since a failing ASSERT returns at once
  // and would leave the scratch path set for later tests in this process.
  if (saved) ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  // A preset that can't be read is reported and counted in the output, but the command still
  // succeeds.
  ASSERT_EQ(r.status, 0) << r.err;
  // The list needs elements of one type to be deduced, hence the explicit std::string around the
  // plain literals. A factory preset is identified by a key inside the plug-in, the user's own
  // file by its path alone.
  for (const std::string& line : {
           std::string("location \"Factory presets\": the plug-in, factory\n"),
           "location \"User presets\": " + presets.string() + ", user\n",
           std::string("preset \"Eerie Muffin\" key \"Bass/Eerie Muffin\" in the plug-in\n"
                       "  plug-in: clap:labs.ostrel.weftline.zorbel\n  flags: factory\n"
                       "  creator: Ostrel Labs\n  features: Bass\n"),
           "preset \"Mine\" in " + (presets / "Mine.preset").string() + "\n",
           "error: " + (presets / "Broken.preset").string() + ": no `name = ...` line\n",
           std::string("81 presets, 1 errors\n")}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n---\n" << r.out.substr(r.out.size() - 600);
  }
}

TEST_F(ToolTest, RendersMidiHonouringTempoChanges) {
  write(dir / "song.mid", midi_with_tempo_change());
  const fs::path wav = dir / "song.wav";
  // Sets one parameter by name with a text value and another by id with a number, so both
  // spellings of --param are covered in one render.
  const ToolResult r = tool(plugin() + "render --midi '" + (dir / "song.mid").string() + "' -o '" +
                        wav.string() + "' --tail 0.5 --rate 44100 --block 100 --pcm24 --param Wave=Square "
                        "--param 29=-6");
  ASSERT_EQ(r.status, 0) << r.err;
  // The note ends at 1.5 s and the tail adds 0.5 s. If the second tempo were ignored, 960 ticks at
  // 60 BPM would last 2 s and the total would read 2.50 s.
  EXPECT_NE(r.out.find("2.00 s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("real time"), std::string::npos);
  // 44-byte-ish header plus 2 s of 24-bit stereo.
  EXPECT_GT(fs::file_size(wav), 88200u * 2 * 3);
}

TEST_F(ToolTest, RendersTheDemoPhraseWithoutMidi) {
  const fs::path wav = dir / "demo.wav";
  const ToolResult r = tool(plugin() + "render -o '" + wav.string() + "' --tail 0");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(wav));
  EXPECT_NE(r.out.find("peak"), std::string::npos);
}

TEST_F(ToolTest, ListsShowsAndInventsPresets) {
  const ToolResult list = tool("presets");
  ASSERT_EQ(list.status, 0) << list.err;
  // rfind with position 0 can match just at the start of the text, which makes it a starts-with
  // test: Bass has to be the first category.
  EXPECT_EQ(list.out.rfind("Bass\n", 0), 0u);
  // Preset names are indented by two spaces under category lines that have no indent, which is how
  // the two are told apart here and in the FX check below.
  EXPECT_NE(list.out.find("\n  Eerie Muffin\n"), std::string::npos);
  EXPECT_NE(list.out.find("\nFX\n"), std::string::npos);

  // The name is given in lower case on purpose, since the lookup must ignore case.
  const ToolResult show = tool("show 'eerie muffin'");
  ASSERT_EQ(show.status, 0) << show.err;
  // The output begins with the header line of a preset file, so it can be saved as one.
  EXPECT_EQ(show.out.rfind("# weftline preset\n", 0), 0u);
  EXPECT_NE(show.out.find("seed WBZ9G"), std::string::npos);

  const ToolResult seeded = tool("random --seed wbz9g");
  ASSERT_EQ(seeded.status, 0) << seeded.err;
  // The seed was typed in lower case but is printed in its upper-case form, and the seed itself
  // decides the category.
  EXPECT_NE(seeded.out.find("Random Bass, seed WBZ9G"), std::string::npos);
  EXPECT_EQ(tool("random --seed WBZ9G").out, seeded.out);  // a seed always makes the same patch

  const ToolResult pad = tool("random --category pad");
  ASSERT_EQ(pad.status, 0) << pad.err;
  // Without --seed the value differs from run to run, so the check stops right before it.
  EXPECT_NE(pad.out.find("Random Pad, seed "), std::string::npos);

  // A random patch written to a file plays back through --preset, as does a factory name.
  write(dir / "pad.preset", std::vector<unsigned char>(pad.out.begin(), pad.out.end()));
  // The same option takes a path or a factory name, and the loop runs one of each.
  for (const std::string& preset : {(dir / "pad.preset").string(), std::string("Eerie Muffin")}) {
    const ToolResult r = tool(plugin() + "render --preset '" + preset + "' --tail 0 -o '" +
                          (dir / "p.wav").string() + "'");
    EXPECT_EQ(r.status, 0) << preset << "\n" << r.err;
  }
}

TEST_F(ToolTest, ExplainsItsErrors) {
  // The file has the right magic but ends three bytes into the four-byte header length, so it
  // exists and looks like MIDI yet can't be parsed.
  write(dir / "garbage.mid", {'M', 'T', 'h', 'd', 1, 2, 3});
  const std::string out = " -o '" + (dir / "x.wav").string() + "'";
  struct Case {
    std::string args;
    std::string message;
  };
  // Each row should fail for one reason. The `show` and `random` rows run without a plug-in. WBZ9G
  // stands for a Bass patch, which is why asking for Pad contradicts it. In the last row the file
  // exists, so it is read as a preset and the message names the file instead of saying that no
  // preset was found.
  const std::vector<Case> cases = {
      {"--plugin /nonexistent/PolyZorbel.clap info", "plug-in not found"},
      {plugin() + "render --midi '" + (dir / "missing.mid").string() + "'" + out, "cannot read MIDI file"},
      {plugin() + "render --midi '" + (dir / "garbage.mid").string() + "'" + out,
       "is not a readable Standard MIDI File"},
      {plugin() + "render --param Nonsense=1" + out, "unknown parameter \"Nonsense\""},
      {plugin() + "render --param 200=1" + out, "unknown parameter \"200\""},
      {plugin() + "render --param Wave=Banana" + out, "cannot read \"Banana\""},
      {plugin() + "render --param Wave" + out, "NAME_OR_ID=VALUE"},
      {plugin() + "render --rate fast" + out, "invalid sample rate"},
      {plugin() + "render -o /nonexistent-dir/x.wav", "cannot write"},
      {plugin() + "frobnicate", "unknown command"},
      {"show 'No Such Preset'", "no factory preset is named"},
      {"random --category Kazoo", "unknown category \"Kazoo\""},
      {"random --seed 12", "is not a seed"},
      {"random --seed WBZ9G --category Pad", "makes a Bass patch, not a Pad one"},
      {plugin() + "render --preset Nope" + out, "neither a preset file nor a factory preset"},
      {plugin() + "render --preset '" + (dir / "garbage.mid").string() + "'" + out, "garbage.mid\": "},
  };
  for (const Case& c : cases) {
    const ToolResult r = tool(c.args);
    // Both halves matter: a script sees the exit status, a person sees the message on the error
    // stream.
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  // libsmf's own complaint (a GLib "CRITICAL" line) stays out of the way of the clear message.
  const ToolResult garbage = tool(plugin() + "render --midi '" + (dir / "garbage.mid").string() + "'" + out);
  EXPECT_EQ(garbage.err.find("CRITICAL"), std::string::npos) << garbage.err;
  const ToolResult help = tool("--help");
  // Asking for help is not an error, so it exits with 0 and prints to the normal output.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--param NAME_OR_ID=VALUE"), std::string::npos);
}

}  // namespace
