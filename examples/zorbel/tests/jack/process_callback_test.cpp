// The standalone's JACK client in this process, on the tests' server: its process callback plays
// MIDI from another client and allocates nothing while it does.
#include <gtest/gtest.h>

#include <algorithm>

#include "alloc_counter.hpp"
#include "audio_path.hpp"
#include "jack_client.hpp"
#include "jack_fixture.hpp"
#include "tool_support.hpp"

namespace {

TEST_F(JackTest, TheProcessCallbackPlaysAndNeverAllocates) {
  polyzorbel::Session session(POLYZORBEL_CLAP);
  polyzorbel::AudioPath path(*session.plugin);
  auto client = polyzorbel::JackClient::open("PolyZorbel", path);
  ASSERT_TRUE(client.ok()) << client.error();
  ASSERT_TRUE(path.activate((*client)->sample_rate(), (*client)->buffer_size()));
  ASSERT_TRUE((*client)->activate().ok());
  ASSERT_TRUE(probe->wire((*client)->name()));

  // Chords, a bend, the pedal and releases across the take.
  std::vector<jack_probe::Midi> midi;
  for (uint8_t key = 48; key < 72; key += 4) {
    const uint32_t on = 2400u * (key - 48u);
    for (const auto& m : jack_probe::note(key, 100, on, on + 30000)) midi.push_back(m);
  }
  midi.push_back({10000, {0xE0, 0, 0x60}});
  midi.push_back({12000, {0xB0, 64, 127}});
  midi.push_back({40000, {0xB0, 64, 0}});
  std::sort(midi.begin(), midi.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });

  auto take = probe->start(midi, 2 * TAKE_FRAMES);
  bool finished = false;
  std::size_t allocations = 0;
  {
    alloc_counter::Watch watch;
    finished = probe->finish(*take);
    allocations = watch.allocations();
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(allocations, 0u);
  const auto& left = take->recording.left;
  EXPECT_LT(signal_measure::onset(left), left.size()) << "the client played";

  ASSERT_TRUE(path.deactivate(std::chrono::milliseconds(2000)));
  (*client)->deactivate();
  EXPECT_FALSE(session.plugin->active());
}

}  // namespace
