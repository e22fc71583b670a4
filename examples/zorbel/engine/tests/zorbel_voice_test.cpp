// Voice control: bender, vibrato as a frequency deviation, pan law, repeat retriggers, the steal
// fade and idle detection, driven tick by tick.
#include "zorbel_engine/zorbel_voice.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zorbel_engine {
namespace {

// One control tick spans 32 samples, so there are 1500 ticks per second; the tick counts below are
// times multiplied by this rate.
constexpr double SAMPLE_RATE = 48000.0;
constexpr double CONTROL_RATE = SAMPLE_RATE / 32.0;

// GoogleTest builds a new fixture for each test, so voice, panel and modulation values start from
// their defaults. Within a test they persist: a pan written to `d` holds until it is overwritten.
struct VoiceTest : ::testing::Test {
  ZorbelVoice voice{SAMPLE_RATE, true};
  PanelParams panel;
  VoiceContext ctx;
  DestValues d{};

  // One control tick with the envelope as amplitude (what the matrix gives without Amp slots).
  LaneInput tick(double pitch = 0.0, bool snapped = false) {
    voice.tick(ctx, panel, nullptr, pitch);
    // Read after voice.tick() and before apply(), so the amplitude is this tick's envelope level,
    // not the previous one.
    d[dest::AMP] = voice.envelope_level();
    return voice.apply(ctx, d, snapped, panel);
  }
};

TEST_F(VoiceTest, BenderStartsTwentyHertzFlatAndRecoversIn80Ms) {
  panel.bender = true;
  voice.transfer_gate(true, false);
  tick(1.0);
  EXPECT_NEAR(voice.glide_hz(), 2.0 * C2_HZ - 20.0, 1e-6);
  // 0.08 s * 1500 = 120 ticks, one time constant: the offset has shrunk from -20 Hz to -20/e,
  // about -7.36 Hz.
  const int ticks = static_cast<int>(std::round(0.08 * CONTROL_RATE));
  for (int i = 0; i < ticks; ++i) tick(1.0);
  EXPECT_NEAR(voice.bender_offset_hz(), -20.0 / M_E, 0.1);
  for (int i = 0; i < 20 * ticks; ++i) tick(1.0);
  // An exponential alone would still leave a tiny remainder here, so the exact comparison requires
  // the offset to end at true zero.
  EXPECT_EQ(voice.bender_offset_hz(), 0.0);
}

TEST_F(VoiceTest, VibratoIsAFrequencyDeviationOfUpTo27Hz) {
  panel.vibrato = true;
  panel.vibrato_depth = 1.0;
  voice.transfer_gate(true, false);
  for (const double lfo : {1.0, -1.0, 0.5}) {
    ctx.lfo = lfo;
    const LaneInput c = tick(2.0);
    const double hz = C2_HZ * std::exp2(c.pitch_oct);
    EXPECT_NEAR(hz - 4.0 * C2_HZ, 27.0 * lfo, 1e-6);
  }
  // Without "Vibrato", "Delay Vibrato" fades in over 0.6 s from the key.
  panel.vibrato = false;
  panel.delay_vibrato = true;
  ctx.lfo = 1.0;
  // A tick with the gate down separates the two notes, so the fade-in is measured from a new key
  // press.
  voice.transfer_gate(false, false);
  tick(2.0);
  voice.transfer_gate(true, false);
  tick(2.0);
  // The fade takes 0.6 * 1500 = 900 ticks, so the first one gives 27 / 900 = 0.03 Hz. The 1500
  // ticks that follow outlast it.
  EXPECT_NEAR(voice.vibrato_hz(), 27.0 / (0.6 * CONTROL_RATE), 1e-9);
  for (int i = 0; i < CONTROL_RATE; ++i) tick(2.0);
  EXPECT_NEAR(voice.vibrato_hz(), 27.0, 1e-9);
}

TEST_F(VoiceTest, PanIsEqualPowerWithUnityAtTheCentre) {
  voice.transfer_gate(true, false);
  struct Case {
    double pan, left, right;
  };
  // Squared gains sum to 2 in each case. Pan 5.0 must clamp to 1.0, and being last it leaves the
  // left gain at 0 for the ramp check below.
  for (const Case c : {Case{0.0, 1.0, 1.0}, Case{1.0, 0.0, std::sqrt(2.0)},
                       Case{-1.0, std::sqrt(2.0), 0.0}, Case{5.0, 0.0, std::sqrt(2.0)}}) {
    d[dest::PAN] = c.pan;
    tick(0.0, true);
    EXPECT_NEAR(voice.left_gain(), c.left, 1e-12) << c.pan;
    EXPECT_NEAR(voice.right_gain(), c.right, 1e-12) << c.pan;
  }
  // Not snapped: the gains walk there over the next 32 samples.
  d[dest::PAN] = 0.0;
  tick();
  EXPECT_NEAR(voice.left_gain(), 0.0, 1e-12);
  for (int i = 0; i < 32; ++i) voice.advance_ramps();
  EXPECT_NEAR(voice.left_gain(), 1.0, 1e-12);
}

TEST_F(VoiceTest, RepeatRetriggersTheEnvelopeAndGatesFirstHalf) {
  panel.repeat_on = true;
  panel.attack = 0.5;  // 45 ms: still rising when the clock fires again
  voice.transfer_gate(true, false);
  ctx = {0.0, true, true};
  tick();
  EXPECT_TRUE(voice.gate_out());
  EXPECT_EQ(voice.envelope_stage(), EnvStage::Attack);
  for (int i = 0; i < 20; ++i) tick();
  ctx = {0.0, false, false};
  tick();
  EXPECT_FALSE(voice.gate_out()) << "second half of the period";
  // The key is still held; the repeat clock alone closes the gate.
  EXPECT_EQ(voice.envelope_stage(), EnvStage::Release);
  ctx = {0.0, true, true};
  tick();
  EXPECT_EQ(voice.envelope_stage(), EnvStage::Attack);
}

TEST_F(VoiceTest, StolenVoiceFadesOutIn5Ms) {
  voice.transfer_gate(true, false);
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_DOUBLE_EQ(voice.amp(), 1.0);
  voice.start_fade();
  voice.transfer_gate(false, false);
  int ticks = 0;
  while (voice.fading()) {
    tick();
    ++ticks;
  }
  // 0.005 * 1500 = 7.5, rounded up to 8 whole ticks.
  EXPECT_EQ(ticks, static_cast<int>(std::ceil(0.005 * CONTROL_RATE)));
  EXPECT_EQ(voice.envelope_level(), 0.0);
  EXPECT_EQ(voice.amp(), 0.0);
}

TEST_F(VoiceTest, IdleFromTheFourthQuietTick) {
  EXPECT_TRUE(voice.idle());
  voice.transfer_gate(true, false);
  tick();
  EXPECT_FALSE(voice.idle());
  voice.transfer_gate(false, false);
  int quiet = 0;
  while (!voice.idle()) {
    tick();
    // Adds 1 for a tick at or below 0.01 amplitude, 0 otherwise.
    quiet += voice.amp() <= 0.01;
  }
  EXPECT_EQ(quiet, 4);
}

TEST_F(VoiceTest, NanPitchFallsBackToC2) {
  voice.transfer_gate(true, false);
  const LaneInput c = tick(std::nan(""));
  EXPECT_NEAR(c.pitch_oct, 0.0, 1e-9);
}

}  // namespace
}  // namespace zorbel_engine
