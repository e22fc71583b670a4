// `polyzorbel play` end to end on a JACK server: notes sound at their pitch and level, presets and
// the saved sound come back, the wiring options, a new buffer size, and the ways it ends.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <spawn.h>

#include <fstream>

#include "jack_fixture.hpp"
#include "play_process.hpp"

namespace {

using play_process::Play;

// A factory preset that sounds unlike the default sound (a test checks that it does) and the same
// whenever a note starts (no free-running modulation).
constexpr const char* PRESET = "Fervid Doughnut";

class PlayTest : public JackTest {
 protected:
  fs::path state_file() const { return dir / "state" / "poly-zorbel" / "standalone.state"; }

  // `play` with the test's own state folder on the server of the tests.
  std::unique_ptr<Play> play(const std::vector<std::string>& args,
                             std::map<std::string, std::string> env = {}) {
    env.emplace("XDG_STATE_HOME", (dir / "state").string());
    return std::make_unique<Play>(dir, args, env);
  }

  // `play --no-connect ARGS` running and wired to the probe; its client name.
  std::string start(Play& p) {
    const auto client = p.client();
    EXPECT_TRUE(client) << "play did not start:\n" << p.err();
    if (!client) return {};
    EXPECT_TRUE(probe->wire(*client)) << *client;
    return *client;
  }

  // One note through the running `play`; nothing (and a failure saying why) when every take of it
  // lost blocks, since a recording with a gap cannot be compared with a render.
  jack_probe::Recording take(uint8_t key, uint8_t velocity) {
    auto r = probe->take(take_note(key, velocity), TAKE_FRAMES);
    if (r.lost_blocks == 0) return r;
    ADD_FAILURE() << "each of " << jack_probe::TAKES << " takes of key " << int{key}
                  << " lost blocks (" << r.lost_blocks << " in the last): the JACK server went on "
                  << "without the probe, so no recording is whole enough to compare";
    return {};
  }

  // `play ARGS` sounds as `preset` (none: the default sound) and ends with status 0 on `signal`.
  // What it said on stderr.
  std::string expect_plays(const std::vector<std::string>& args,
                           const std::optional<std::string>& preset, int signal = SIGTERM) {
    auto p = play(args);
    if (start(*p).empty()) return p->err();
    EXPECT_TRUE(sounds_as(take(69, 100).left, render_note(69, 100, preset).left));
    EXPECT_EQ(p->stop(signal), 0) << p->err();
    return p->err();
  }
};

TEST_F(PlayTest, PlaysNotesAtTheirPitchAndLevel) {
  auto p = play({"--no-connect"});
  ASSERT_FALSE(start(*p).empty());
  struct Case {
    uint8_t key, velocity;
  };
  for (const Case c : {Case{69, 100}, Case{45, 127}, Case{81, 40}}) {
    SCOPED_TRACE(testing::Message() << "key " << int{c.key} << ", velocity " << int{c.velocity});
    const auto recorded = take(c.key, c.velocity);
    const auto rendered = render_note(c.key, c.velocity);
    EXPECT_TRUE(sounds_as(recorded.left, rendered.left));
    EXPECT_TRUE(sounds_as(recorded.right, rendered.right));
    const double hz = 440.0 * std::exp2((c.key - 69) / 12.0);
    const std::size_t at = signal_measure::onset(recorded.left);
    EXPECT_NEAR(signal_measure::pitch_hz(recorded.left, note_render::RATE, at + MEASURE_FROM,
                                         at + MEASURE_TO),
                hz, hz * 0.003);
  }
  EXPECT_EQ(p->stop(SIGINT), 0) << p->err();
}

TEST_F(PlayTest, APresetSoundsAsThatPreset) {
  const auto preset = render_note(69, 100, PRESET);
  ASSERT_FALSE(sounds_as(preset.left, render_note(69, 100).left)) << "the preset sounds as the default";
  expect_plays({"--no-connect", "--preset", PRESET}, PRESET);
}

TEST_F(PlayTest, RemembersTheSoundOverTwoRuns) {
  {
    auto first = play({"--no-connect", "--preset", PRESET});
    ASSERT_FALSE(start(*first).empty());
    ASSERT_EQ(first->stop(SIGTERM), 0) << first->err();
    EXPECT_NE(first->out().find("the sound is saved in " + state_file().string()), std::string::npos)
        << first->out();
  }
  ASSERT_TRUE(fs::exists(state_file()));
  const std::string said = expect_plays({"--no-connect"}, PRESET, SIGINT);
  EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
}

TEST_F(PlayTest, ADamagedStateGivesTheDefaultSoundAndIsKeptAside) {
  const std::string damage = "WFTL but not a state chunk";
  fs::create_directories(state_file().parent_path());
  std::ofstream(state_file(), std::ios::binary) << damage;
  auto p = play({"--no-connect"});
  ASSERT_FALSE(start(*p).empty());
  const fs::path bad = state_file().string() + ".bad";
  EXPECT_NE(p->err().find("the saved sound in " + state_file().string() +
                          " is damaged; starting from the default sound (the file is kept as " +
                          bad.string() + ")"),
            std::string::npos)
      << p->err();
  EXPECT_EQ(play_process::slurp(bad), damage);
  EXPECT_TRUE(sounds_as(take(69, 100).left, render_note(69, 100).left));
  EXPECT_EQ(p->stop(), 0) << p->err();
  EXPECT_NE(play_process::slurp(state_file()), damage) << "the sound is saved again on exit";
}

TEST_F(PlayTest, ReactivatesThePlugInWhenTheBufferSizeChanges) {
  auto p = play({"--no-connect"});
  ASSERT_FALSE(start(*p).empty());
  const jack_nframes_t before = jack_get_buffer_size(probe->client());
  const jack_nframes_t after = before * 2;
  // Waits until `play` says it runs at `frames`.
  const auto reactivated_at = [&](jack_nframes_t frames) {
    const std::string line = std::to_string(frames) + " frames a block; the plug-in was reactivated";
    for (int i = 0; i < 500 && p->out().find(line) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return p->out().find(line) != std::string::npos;
  };
  ASSERT_EQ(jack_set_buffer_size(probe->client(), after), 0);
  const bool changed = reactivated_at(after);
  const auto recorded = take(69, 100);
  EXPECT_EQ(jack_set_buffer_size(probe->client(), before), 0);
  ASSERT_TRUE(changed) << p->out() << p->err();
  EXPECT_TRUE(sounds_as(recorded.left, render_note(69, 100).left));
  EXPECT_TRUE(reactivated_at(before)) << p->out();
  EXPECT_EQ(p->stop(), 0) << p->err();
}

TEST_F(PlayTest, ConnectsWhatItIsAskedTo) {
  const std::string probe_midi = std::string(jack_get_client_name(probe->client())) + ":midi_out";
  // The dummy backend's physical ports are system:playback_N; it has no MIDI ports.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left, right, midi;
  };
  const Case cases[] = {
      {{}, {"system:playback_1"}, {"system:playback_2"}, {}},
      {{"--connect"}, {"system:playback_1"}, {"system:playback_2"}, {}},
      {{"--no-connect"}, {}, {}, {}},
      {{"--no-connect", "--midi-in", probe_midi}, {}, {}, {probe_midi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto p = play(c.args);
    const auto client = p->client();
    ASSERT_TRUE(client) << p->err();
    const auto connections = [&](const char* port) {
      std::vector<std::string> names;
      jack_port_t* own = jack_port_by_name(probe->client(), (*client + ":" + port).c_str());
      if (!own) return names;
      const char** found = jack_port_get_all_connections(probe->client(), own);
      for (std::size_t i = 0; found && found[i]; ++i) names.emplace_back(found[i]);
      jack_free(static_cast<void*>(found));
      return names;
    };
    // JACK shows a new connection to other clients from the next cycle on: waits up to 5 s for
    // the wiring `play` made before it said its name.
    const auto wired = [&] {
      return connections("out_left") == c.left && connections("out_right") == c.right &&
             connections("midi_in") == c.midi;
    };
    for (int i = 0; i < 250 && !wired(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(connections("out_left"), c.left);
    EXPECT_EQ(connections("out_right"), c.right);
    EXPECT_EQ(connections("midi_in"), c.midi);
    EXPECT_EQ(p->stop(), 0) << p->err();
  }
}

TEST_F(PlayTest, WithoutAServerSaysHowToStartOneAndExitsWith2) {
  auto p = play({}, {{"JACK_DEFAULT_SERVER", "polyzorbel-none-" + std::to_string(::getpid())}});
  ASSERT_EQ(p->wait(std::chrono::seconds(20)), 2) << p->err();
  EXPECT_NE(p->err().find("jackd -d alsa"), std::string::npos) << p->err();
  EXPECT_NE(p->err().find("pipewire-jack"), std::string::npos) << p->err();
  EXPECT_FALSE(fs::exists(state_file())) << "nothing saved without a server";
}

// A server of this test's own, as scripts/with-jackd starts one, stopped under `play`'s feet.
TEST_F(PlayTest, EndsWithAMessageWhenTheServerGoesAwaySavingTheSound) {
  const std::string name = "polyzorbel-gone-" + std::to_string(::getpid());
  std::vector<std::string> args = {"jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                   "-r", "48000", "-p", "256"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t server = -1;
  ASSERT_EQ(posix_spawnp(&server, "jackd", &quiet, nullptr, argv.data(), environ), 0)
      << "jackd is not installed (Debian package jackd2)";
  posix_spawn_file_actions_destroy(&quiet);

  auto p = play({"--no-connect", "--preset", PRESET}, {{"JACK_DEFAULT_SERVER", name}});
  // The server needs a moment before it takes clients: `play` is started again until it plays.
  std::optional<std::string> client;
  for (int attempt = 0; attempt < 50 && !(client = p->client()); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p = play({"--no-connect", "--preset", PRESET}, {{"JACK_DEFAULT_SERVER", name}});
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  ASSERT_TRUE(client) << p->err();
  EXPECT_EQ(p->wait(std::chrono::seconds(20)), 1) << p->err();
  EXPECT_NE(p->err().find("the JACK server went away"), std::string::npos) << p->err();
  EXPECT_NE(p->err().find("the sound is saved in " + state_file().string()), std::string::npos)
      << p->err();
  ASSERT_TRUE(fs::exists(state_file()));
  expect_plays({"--no-connect"}, PRESET);
}

}  // namespace
