// What the JACK tests share: the server scripts/with-jackd started (named by JACK_DEFAULT_SERVER),
// the probe client, a scratch folder per test, and comparing a recording with an offline render.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "jack_probe.hpp"
#include "note_render.hpp"
#include "scratch_dir.hpp"
#include "signal_measure.hpp"

namespace fs = std::filesystem;

class JackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(server && *server)
        << "JACK_DEFAULT_SERVER names no server: run these tests under scripts/with-jackd";
    probe = std::make_unique<jack_probe::Probe>();
    ASSERT_TRUE(probe->ok()) << "cannot reach the JACK server \"" << server << "\"";
    ASSERT_EQ(probe->rate(), note_render::RATE) << "the tests expect a server at 48 kHz";
  }
  void TearDown() override { probe.reset(); }

  ScratchDir scratch{"polyzorbel-jack"};
  const fs::path dir = scratch.path();
  std::unique_ptr<jack_probe::Probe> probe;
};

// How long a note lasts in a take, and where its level and pitch are measured after its onset
// (past the attack, before the release).
constexpr uint32_t NOTE_ON = 4800, NOTE_OFF = 33600, TAKE_FRAMES = 48000;
constexpr std::size_t MEASURE_FROM = 4800, MEASURE_TO = 24000;

// A recording sounds as a reference render: the same level within 1 dB and the same pitch within
// 0.3 % over the measured stretch after each one's onset (the recording starts later by the
// server's latency).
inline ::testing::AssertionResult sounds_as(std::span<const float> recording,
                                            std::span<const float> reference) {
  namespace m = signal_measure;
  const std::size_t at = m::onset(recording), ref_at = m::onset(reference);
  if (at + MEASURE_TO > recording.size()) return ::testing::AssertionFailure() << "no note recorded";
  const double level = m::level_db(recording, at + MEASURE_FROM, at + MEASURE_TO);
  const double ref_level = m::level_db(reference, ref_at + MEASURE_FROM, ref_at + MEASURE_TO);
  const double pitch = m::pitch_hz(recording, note_render::RATE, at + MEASURE_FROM, at + MEASURE_TO);
  const double ref_pitch =
      m::pitch_hz(reference, note_render::RATE, ref_at + MEASURE_FROM, ref_at + MEASURE_TO);
  if (std::fabs(level - ref_level) > 1.0 || std::fabs(pitch / ref_pitch - 1.0) > 0.003) {
    return ::testing::AssertionFailure() << "recorded " << level << " dBFS at " << pitch
                                         << " Hz, the render " << ref_level << " dBFS at "
                                         << ref_pitch << " Hz";
  }
  return ::testing::AssertionSuccess() << level << " dBFS at " << pitch << " Hz";
}

// One note as a take sends it, and its offline render with a preset (none: the default sound).
inline std::vector<jack_probe::Midi> take_note(uint8_t key, uint8_t velocity) {
  return jack_probe::note(key, velocity, NOTE_ON, NOTE_OFF);
}
inline note_render::Stereo render_note(uint8_t key, uint8_t velocity,
                                       const std::optional<std::string>& preset = std::nullopt) {
  return note_render::render({{key, velocity, NOTE_ON, NOTE_OFF}}, TAKE_FRAMES, preset);
}
