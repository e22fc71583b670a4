// PolyEngine through its Engine contract: pitch, control-tick spacing, output channel rules,
// parameter dispatch, voice release, determinism and robustness (finite output, no allocation).
#include "zorbel_engine/poly_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "alloc_counter.hpp"

namespace zorbel_engine {
namespace {

// Heap allocations made while `body` ran.
template <class Body>
size_t allocations_during(Body&& body) {
  // The watch has to exist before the body runs and be read before it goes out of scope, so only
  // the body's allocations fall between the two.
  alloc_counter::Watch watch;
  body();
  return watch.allocations();
}

using weftline_bridge::Midi;
using weftline_bridge::NoteOff;
using weftline_bridge::NoteOn;
using weftline_bridge::PitchBend;

struct Stereo {
  std::vector<float> left, right;
};

// Renders `frames` frames in blocks of `block` into two channels.
Stereo render(PolyEngine& e, size_t frames, size_t block = 256) {
  Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
  for (size_t at = 0; at < frames; at += block) {
    // The last block is cut to what is left: 4096 frames in blocks of 100 end with one of 96.
    const size_t n = std::min(block, frames - at);
    const std::span<float> channels[2] = {{out.left.data() + at, n}, {out.right.data() + at, n}};
    e.process(channels);
  }
  return out;
}

// Every sample finite and within a generous bound.
void expect_sane(const std::vector<float>& x, float bound = 16.0f) {
  size_t bad = 0;
  // The finite check is needed beside the bound to name both conditions, and the samples are
  // counted so that a broken render gives one failure instead of thousands.
  for (float s : x) bad += !(std::isfinite(s) && std::fabs(s) <= bound);
  EXPECT_EQ(bad, 0u);
}

double peak(const std::vector<float>& x) {
  double p = 0.0;
  // fmax drops a NaN operand, so NaN samples do not show up in the peak; expect_sane is the check
  // that finds them.
  for (float s : x) p = std::fmax(p, std::fabs(s));
  return p;
}

// Fundamental from upward zero crossings, interpolated, skipping the first `skip` samples.
double fundamental_hz(const std::vector<float>& x, double rate, size_t skip) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = skip + 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      // The crossing is placed on the straight line between the two samples. For -0.25 followed by
      // 0.75 it lies 0.25 of a sample after the first.
      const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  // The crossings enclose one period fewer than their number. With fewer than two there is no
  // period to measure, and the zero returned fails the callers' comparisons instead of dividing by
  // zero.
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

std::unique_ptr<PolyEngine> engine(double rate = 48000.0) {
  auto e = PolyEngine::build(rate);
  EXPECT_TRUE(e);
  return e;
}

TEST(PolyEngine, RefusesRatesThatAreNotPositive) {
  std::string error;
  // A refused rate gives a null engine and writes the reason to the string when one is passed. The
  // last call leaves the string out, so reporting has to be optional.
  EXPECT_FALSE(PolyEngine::build(0.0, &error));
  EXPECT_EQ(error, "sample rate must be positive, not 0");
  EXPECT_FALSE(PolyEngine::build(std::nan(""), &error));
  EXPECT_EQ(error, "sample rate must be positive, not nan");
  EXPECT_FALSE(PolyEngine::build(-44100.0));
}

TEST(PolyEngine, KeyAndBendSetThePitch) {
  struct Case {
    float bend;
    double hz;
  };
  for (const Case c : {Case{0.0f, 440.0}, Case{1.0f, 440.0 * std::exp2(2.0 / 12.0)},
                       Case{-1.0f, 440.0 * std::exp2(-2.0 / 12.0)}}) {
    auto e = engine();
    // The bend arrives before the note, so the engine must keep it for notes that start later. The
    // middle field stays 0 in each case, so it is the float that sets the pitch. A full bend is
    // two semitones, from 440 Hz to about 493.9 Hz or 392 Hz.
    e->note(PitchBend{0, 0, c.bend});
    e->note(NoteOn{0, 69, 1.0f});
    const Stereo out = render(*e, 48000);
    // The first 0.1 s is skipped to keep the start of the note out of the measurement.
    EXPECT_NEAR(fundamental_hz(out.left, 48000.0, 4800), c.hz, c.hz * 1e-3) << c.bend;
    EXPECT_DOUBLE_EQ(e->last_sources(0)[source::PITCH_BEND], c.bend);
  }
}

TEST(PolyEngine, ATuningSetsEachKeysPitchAndSilencesTheKeysItLeavesOut) {
  weftline_bridge::KeyTuning tuning;
  // Entries are fractional note numbers on the equal-tempered scale, and NaN marks a key without a
  // pitch.
  for (int k = 0; k < 128; ++k) tuning.note[k] = k + 0.5;  // a quarter tone up
  tuning.note[70] = std::nan("");
  auto e = engine();
  e->set_tuning(&tuning);
  e->note(NoteOn{0, 69, 1.0f});
  const Stereo out = render(*e, 48000);
  const double hz = 440.0 * std::exp2(0.5 / 12.0);
  EXPECT_NEAR(fundamental_hz(out.left, 48000.0, 4800), hz, hz * 1e-3);

  auto held = [&](uint8_t key) {
    int n = 0;
    for (int v = 0; v < VOICES; ++v) {
      n += e->allocation().state(v) == VoiceState::Held && e->allocation().key(v) == key;
    }
    return n;
  };
  e->note(NoteOn{0, 70, 1.0f});
  render(*e, 64);
  EXPECT_EQ(held(70), 0) << "a key the tuning leaves out starts no voice";
  ASSERT_EQ(held(69), 1);

  // The search has no bound of its own. It ends because the assertion above has proved that a
  // voice with key 69 exists.
  int voice = 0;
  while (e->allocation().key(voice) != 69) ++voice;
  const double pitch = e->pitch(voice);
  // Pitch is counted in octaves from key 36, so 69.5 becomes 33.5 / 12, about 2.79.
  EXPECT_NEAR(pitch, (69.5 - 36.0) / 12.0, 1e-12);
  tuning.note[69] = std::nan("");
  e->set_tuning(&tuning);
  render(*e, 64);
  EXPECT_EQ(e->pitch(voice), pitch) << "a held key the new tuning leaves out keeps its pitch";

  // A null tuning restores equal temperament, for the held key at the next block and for the whole
  // key table.
  e->set_tuning(nullptr);
  render(*e, 64);
  EXPECT_EQ(e->pitch(voice), (69.0 - 36.0) / 12.0);
  for (int k = 0; k < 128; ++k) EXPECT_EQ(e->key_note(static_cast<uint8_t>(k)), k);
}

TEST(PolyEngine, ControlTicksKeepTheirSpacingAcrossBlocks) {
  auto e = engine();
  // The first tick falls on frame 0 and the next on frame 32. Blocks of 10 and 22 frames stop just
  // short of it, the single frame reaches it, and the 17 after that end at frame 50, before the
  // tick due on frame 64.
  render(*e, 10, 10);
  EXPECT_EQ(e->control_ticks(), 1u) << "the first frame after reset ticks";
  render(*e, 22, 22);
  EXPECT_EQ(e->control_ticks(), 1u);
  render(*e, 1, 1);
  EXPECT_EQ(e->control_ticks(), 2u) << "frame 22 of the second block";
  render(*e, 17, 17);
  EXPECT_EQ(e->control_ticks(), 2u);
}

TEST(PolyEngine, EmptyBlockMovesNoClockButUpdatesPitchAndFreesVoices) {
  auto e = engine();
  e->note(NoteOn{0, 60, 1.0f});
  render(*e, 64);
  e->note(NoteOff{0, 60, 0.0f});
  render(*e, 4800);  // the 10 ms release is long over
  const uint64_t ticks = e->control_ticks();
  const uint32_t countdown = e->control_countdown();
  e->note(PitchBend{0, 16383, 1.0f});
  // Two forms of empty block are covered: no channels at all, and one channel with no frames.
  e->process({});
  const std::span<float> none[1] = {{}};
  e->process(none);
  EXPECT_EQ(e->control_ticks(), ticks);
  EXPECT_EQ(e->control_countdown(), countdown);
  // The bend sent after the last real block is already included: 60 - 36 + 2 = 26 semitones, or
  // about 2.17 octaves.
  EXPECT_NEAR(e->pitch(0), (60 - 36 + 2) / 12.0, 1e-12);
  EXPECT_EQ(e->allocation().state(0), VoiceState::Free);
}

TEST(PolyEngine, OneChannelGetsTheMonoMixAndAThirdChannelRepeatsIt) {
  // Both engines get the same settings and the same note, so the sample-for-sample comparison
  // shows only the effect of the channel count.
  auto mono_engine = engine();
  auto three = engine();
  for (auto* e : {mono_engine.get(), three.get()}) {
    e->set_param(row::WIDTH, 1.0f);   // two voices
    e->set_param(row::SPREAD, 1.0f);  // panned hard apart
    e->note(NoteOn{0, 57, 0.8f});
  }
  std::vector<float> mono(2048), l(2048), r(2048), m(2048);
  const std::span<float> one[1] = {mono};
  const std::span<float> both[3] = {l, r, m};
  mono_engine->process(one);
  three->process(both);
  EXPECT_EQ(mono, m);
  double err = 0.0;
  for (size_t i = 0; i < m.size(); ++i) {
    // A voice panned hard to one side has a gain of sqrt(2) there and 0 on the other. Left plus
    // right is therefore sqrt(2) times the unpanned sum, and the division brings it back. The
    // tolerance covers float rounding.
    err = std::fmax(err, std::fabs(m[i] - (l[i] + r[i]) / std::sqrt(2.0)));
  }
  EXPECT_GT(peak(l), 0.05);
  EXPECT_GT(peak(r), 0.05);
  EXPECT_LT(err, 1e-5) << "mono is the unpanned mix, not (left + right) / 2";
}

TEST(PolyEngine, WidthIsClampedAndFixIsIgnored) {
  auto e = engine();
  // The row holds an index that is rounded, clamped and raised by one: 2.4 gives 2 and so width 3,
  // 40 stops at 16 and -3 stops at 1.
  for (const auto& [value, width] : {std::pair{15.0f, 16}, std::pair{40.0f, 16},
                                     std::pair{-3.0f, 1}, std::pair{2.4f, 3}}) {
    e->set_param(row::WIDTH, value);
    EXPECT_EQ(e->stack_settings().width, width) << value;
  }
  auto plain = engine();
  auto fixed = engine();
  fixed->set_param(row::FIX, 1.0f);
  for (auto* x : {plain.get(), fixed.get()}) x->note(NoteOn{0, 64, 1.0f});
  EXPECT_EQ(render(*plain, 4096).left, render(*fixed, 4096).left);
}

// Every choice row picks entries up to the last one the row offers, and no further.
TEST(PolyEngine, ChoiceRowsStopAtTheirLastEntry) {
  using Entry = int (*)(const PolyEngine&);
  // Each row is paired with a function that reads the engine's setting back as a choice index, so
  // one loop can test rows stored in different types.
  const std::vector<std::pair<uint32_t, Entry>> cases{
      {row::SCALE, [](const PolyEngine& e) { return int{e.panel().path.scale}; }},
      {row::WAVE, [](const PolyEngine& e) { return static_cast<int>(e.panel().path.wave); }},
      {row::SELECT, [](const PolyEngine& e) { return static_cast<int>(e.panel().path.select); }},
      {row::TUNING, [](const PolyEngine& e) { return static_cast<int>(e.panel().path.tuning); }},
      {row::WIDTH, [](const PolyEngine& e) { return e.stack_settings().width - 1; }},
      {row::DIST,
       [](const PolyEngine& e) { return static_cast<int>(e.stack_settings().distribution); }},
      {mod_slot_row(3, ModField::Source),
       [](const PolyEngine& e) { return int{e.matrix().slots[3].source}; }},
      {mod_slot_row(3, ModField::Dest),
       [](const PolyEngine& e) { return int{e.matrix().slots[3].destination}; }},
      {mod_slot_row(3, ModField::ScaleBy),
       [](const PolyEngine& e) {
         // Entry 0 of this row means no scaling, and the sources follow from entry 1, so a stored
         // source is one less than its entry.
         const uint8_t s = e.matrix().slots[3].scale_by;
         return s == source::NONE ? 0 : s + 1;
       }},
  };
  for (const auto& [r, entry] : cases) {
    const int last = choice_count(r) - 1;
    ASSERT_GT(last, 0) << "row " << r;
    auto e = engine();
    // Values are rounded to the nearest entry before the limits apply. For a last entry of 5, the
    // inputs 5.4, 8 and 4.5 must all give 5, while 0.49 and -2 give 0.
    for (const auto& [value, expected] :
         {std::pair{static_cast<float>(last), last}, std::pair{last + 0.4f, last},
          std::pair{last + 3.0f, last}, std::pair{last - 0.5f, last}, std::pair{0.49f, 0},
          std::pair{-2.0f, 0}}) {
      e->set_param(r, value);
      EXPECT_EQ(entry(*e), expected) << "row " << r << " value " << value;
    }
  }
}

TEST(PolyEngine, ParameterDispatch) {
  auto e = engine();
  e->set_param(row::MODE, 1.0f);
  e->set_param(row::DIST, 7.0f);
  e->set_param(row::SYNC, 0.6f);
  // A modulation slot takes seven rows, with the destination at offset 2 and the depth at offset
  // 6. The slot index counts from zero, so index 2 is Mod 3.
  e->set_param(row::MOD_FIRST + 7 * 2 + 2, 16.0f);  // Mod 3 Dest
  e->set_param(row::MOD_FIRST + 7 * 7 + 6, -0.5f);  // Mod 8 Depth
  e->set_param(row::LOW_PASS, 4.0f);
  e->set_param(row::GAIN, 0.5f);
  EXPECT_TRUE(e->stack_settings().solo);
  EXPECT_EQ(e->stack_settings().distribution, Distribution::Rnd);
  EXPECT_TRUE(e->repeat_sync());
  EXPECT_EQ(e->matrix().slots[2].destination, dest::REPEAT_RATE);
  EXPECT_DOUBLE_EQ(e->matrix().slots[7].depth, -0.5);
  EXPECT_DOUBLE_EQ(e->panel().path.low_pass, 4.0);
  EXPECT_DOUBLE_EQ(e->gain(), 0.5);
  e->set_param(row::GAIN, std::nanf(""));
  e->set_param(row::LOW_PASS, INFINITY);
  EXPECT_DOUBLE_EQ(e->gain(), 0.5) << "non-finite values keep the setting";
  EXPECT_DOUBLE_EQ(e->panel().path.low_pass, 4.0);
}

TEST(PolyEngine, ReleasedVoiceStaysUntilItsWholeBankIsIdle) {
  auto e = engine();
  e->note(NoteOn{0, 60, 1.0f});
  e->note(NoteOn{0, 64, 1.0f});
  render(*e, 256);
  e->note(NoteOff{0, 60, 0.0f});
  // 9600 frames are 0.2 s, far longer than the release, so voice 0 is silent by now. It still
  // counts as sounding because voices are freed together with their bank, and voice 1 shares that
  // bank.
  render(*e, 9600);
  EXPECT_EQ(e->allocation().state(0), VoiceState::Released) << "voice 1 keeps bank 0 awake";
  EXPECT_EQ(e->allocation().sounding(), 2);
  e->note(NoteOff{0, 64, 0.0f});
  render(*e, 9600);
  EXPECT_EQ(e->allocation().state(0), VoiceState::Free);
  EXPECT_EQ(e->allocation().state(1), VoiceState::Free);
  EXPECT_FALSE(e->bank_running(0));
}

TEST(PolyEngine, StolenStackFadesOutWithinFiveMilliseconds) {
  auto e = engine();
  e->set_param(row::WIDTH, 15.0f);
  e->note(NoteOn{0, 48, 1.0f});
  render(*e, 512);
  e->note(NoteOn{0, 55, 1.0f});  // reuses the 16 voices with a retrigger
  // The voices are checked before any rendering, so the allocation has to change within the note
  // call itself. The remaining voices stay free, which shows that the second stack took over the
  // first one's voices.
  for (int v = 0; v < 16; ++v) EXPECT_EQ(e->allocation().key(v), 55);
  for (int v = 16; v < VOICES; ++v) EXPECT_EQ(e->allocation().state(v), VoiceState::Free);
  // 512 frames last 10.7 ms, about twice the time allowed for the fade.
  render(*e, 512);
  EXPECT_FALSE(e->voices().voice[0].fading());
}

TEST(PolyEngine, ResetReplaysTheSameSound) {
  auto e = engine();
  // The sequence sets its own parameters each time, so the comparison does not depend on whether a
  // reset keeps them. The block sizes 100 and 77 are not multiples of the 32-frame tick, so ticks
  // land at changing places within blocks.
  auto play = [&] {
    e->set_param(row::WIDTH, 3.0f);
    e->set_param(row::DIST, 2.0f);
    e->set_param(row::SELECT, 5.0f);  // white noise
    e->set_param(row::BALANCE, 0.3f);
    e->note(NoteOn{0, 60, 0.7f});
    e->note(NoteOn{0, 67, 0.9f});
    Stereo s = render(*e, 4096, 100);
    e->note(NoteOff{0, 60, 0.0f});
    Stereo t = render(*e, 2048, 77);
    s.left.insert(s.left.end(), t.left.begin(), t.left.end());
    return s.left;
  };
  const std::vector<float> first = play();
  e->reset();
  // The samples must be equal bit for bit, so the reset has to bring back the noise and every
  // other random draw as well as clocks and filters. The peak check keeps two silent renders from
  // passing.
  EXPECT_EQ(first, play());
  EXPECT_GT(peak(first), 0.05);
}

TEST(PolyEngine, IdleEngineIsSilentAndRunsNoBank) {
  auto e = engine();
  const Stereo out = render(*e, 4096);
  EXPECT_EQ(peak(out.left), 0.0);
  for (int b = 0; b < BANKS; ++b) EXPECT_FALSE(e->bank_running(b));
}

TEST(PolyEngine, NewVoicesSnapTheirModulationAndLaterChangesAreSmoothed) {
  auto e = engine();
  e->set_param(row::WIDTH, 1.0f);
  e->set_param(row::SPREAD, 1.0f);
  e->note(NoteOn{0, 60, 1.0f});
  // A single frame is enough, as the first frame carries a control tick, and that tick must set
  // the gains without a ramp.
  render(*e, 1);
  EXPECT_DOUBLE_EQ(e->voices().voice[0].left_gain(), std::sqrt(2.0)) << "hard left at once";
  EXPECT_DOUBLE_EQ(e->voices().voice[0].right_gain(), 0.0);

  e->set_param(row::SPREAD, 0.0f);  // back to the centre, through the 5 ms smoother
  // These frames contain the tick that picks up the new spread. The gain has then had less than a
  // millisecond to move from 1.41 towards 1, so it must still be well above 1; a jump would
  // already have arrived.
  render(*e, 63);
  EXPECT_GT(e->voices().voice[0].left_gain(), 1.1);
  render(*e, 4800);
  EXPECT_NEAR(e->voices().voice[0].left_gain(), 1.0, 1e-6);
  EXPECT_NEAR(e->voices().voice[1].right_gain(), 1.0, 1e-6);
}

TEST(PolyEngine, SoloLegatoMovesThePitchWithoutRestartingTheEnvelope) {
  auto e = engine();
  e->set_param(row::MODE, 1.0f);
  e->set_param(row::LEGATO, 1.0f);
  e->set_param(row::ATTACK, 0.5f);  // 45 ms: a restart would be visible
  e->note(NoteOn{0, 60, 1.0f});
  // 960 frames are 20 ms, which leaves the envelope in the middle of its 45 ms attack.
  render(*e, 960);
  const double level = e->voices().voice[0].envelope_level();
  e->note(NoteOn{0, 64, 1.0f});
  render(*e, 32);
  EXPECT_NEAR(e->pitch(0), (64 - 36) / 12.0, 1e-12);
  EXPECT_GT(e->voices().voice[0].envelope_level(), level) << "still rising, not restarted";
  // The older key is still down, so releasing the newer one returns the pitch to it. Only when the
  // last key comes up does the voice go into release.
  e->note(NoteOff{0, 64, 0.0f});
  render(*e, 32);
  EXPECT_NEAR(e->pitch(0), (60 - 36) / 12.0, 1e-12);
  EXPECT_EQ(e->allocation().sounding(), 1);
  e->note(NoteOff{0, 60, 0.0f});
  EXPECT_EQ(e->allocation().state(0), VoiceState::Released);
}

TEST(PolyEngine, MidiControllersReachTheirSources) {
  auto e = engine();
  e->note(NoteOn{0, 60, 1.0f});
  e->note(NoteOn{0, 62, 1.0f});
  e->note(Midi{0xB3, 1, 127});        // mod wheel, any channel
  e->note(Midi{0xA0, 62, 0x80 | 64});  // poly pressure, data masked to 7 bits
  e->note(Midi{0xD0, 32, 0});          // channel pressure
  render(*e, 64);
  EXPECT_DOUBLE_EQ(e->last_sources(0)[source::MOD_WHEEL], 1.0);
  // Channel pressure reaches the voice without a pressure of its own, while voice 1 still reads
  // its key's 64 although the channel message came later.
  EXPECT_DOUBLE_EQ(e->last_sources(0)[source::AFTERTOUCH], 32 / 127.0);
  EXPECT_DOUBLE_EQ(e->last_sources(1)[source::AFTERTOUCH], 64 / 127.0);

  // Sustain pedal: keys released while it is down sound on until it comes up.
  e->note(Midi{0xB0, 64, 127});
  e->note(NoteOff{0, 60, 0.0f});
  // The voice states are read without rendering in between, so the pedal takes effect as each
  // event arrives. When it comes up, only key 60 is released, since key 62 never had a note off.
  EXPECT_EQ(e->allocation().state(0), VoiceState::Held);
  e->note(Midi{0xB0, 64, 0});
  EXPECT_EQ(e->allocation().state(0), VoiceState::Released);
  EXPECT_EQ(e->allocation().state(1), VoiceState::Held);
}

TEST(PolyEngine, VelocityToAmpReplacesTheEnvelope) {
  auto e = engine();
  const uint32_t slot2 = row::MOD_FIRST + 7;
  e->set_param(slot2 + 0, 1.0f);  // On
  e->set_param(slot2 + 1, 2.0f);  // Velocity
  e->set_param(slot2 + 2, 7.0f);  // Amp
  e->set_param(slot2 + 6, 1.0f);  // Depth
  e->set_param(row::ATTACK, 1.0f);  // the envelope alone would still be near 0
  e->note(NoteOn{0, 60, 0.6f});
  render(*e, 320);
  // The amplitude has to equal the velocity exactly after 6.7 ms, when an envelope with a
  // one-second attack has hardly started.
  EXPECT_DOUBLE_EQ(e->voices().voice[0].amp(), 0.6f);
  EXPECT_LT(e->voices().voice[0].envelope_level(), 0.1);
}

TEST(PolyEngine, RepeatClockRedrawsSampleAndHold) {
  auto e = engine();
  e->set_param(row::REPEAT, 1.0f);
  e->set_param(row::REPEAT_SPEED, 1.0f);  // 25 Hz
  e->note(NoteOn{0, 60, 1.0f});
  render(*e, 64);
  const double first = e->last_sources(0)[source::SAMPLE_HOLD];
  // At 25 Hz, 0.1 s is two and a half periods, so the value has been redrawn at least twice.
  render(*e, 4800);  // 0.1 s: two or three more firings
  EXPECT_NE(e->last_sources(0)[source::SAMPLE_HOLD], first);
  // The render may stop in either half of the repeat period, so the test compares the two states
  // with each other: the envelope is in release exactly when the gate is closed.
  EXPECT_EQ(e->voices().voice[0].envelope_stage() == EnvStage::Release,
            !e->voices().voice[0].gate_out());
}

struct Meters : weftline_bridge::MeterSink {
  float value[4][2] = {};
  // Slots beyond the array are ignored, which keeps the writes in bounds if the engine reports
  // more meters than the test reads.
  void report(unsigned slot, float a, float b) noexcept override {
    if (slot < 4) {
      value[slot][0] = a;
      value[slot][1] = b;
    }
  }
};

TEST(PolyEngine, MetersReportInputPeakOnceAndChainLevel) {
  auto e = engine();
  e->note(NoteOn{0, 60, 1.0f});
  render(*e, 4800);
  Meters m;
  e->meters(m);
  EXPECT_GT(m.value[0][0], 0.01f);
  EXPECT_EQ(m.value[0][0], m.value[0][1]);
  EXPECT_GT(m.value[1][0], 0.01f);
  // Nothing is rendered between the two readings, so a peak that was not cleared would appear
  // again.
  e->meters(m);
  EXPECT_EQ(m.value[0][0], 0.0f) << "the peak is cleared by reading it";
}

// Plays a dense, hostile sequence and checks the output stays finite and nothing allocates.
void torture(PolyEngine& e, uint32_t seed) {
  // A fixed seed makes the sequence the same on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<float> l(512), r(512);
  const std::span<float> channels[2] = {l, r};
  size_t allocations = 0;
  for (int block = 0; block < 40; ++block) {
    // The buffers are created before counting starts and the checks run after it, so only the
    // engine's own calls are measured.
    allocations += allocations_during([&] {
      for (int i = 0; i < 30; ++i) {
        // The bytes go past what MIDI allows: keys and data reach 255, velocity reaches 2.55 and
        // the bend runs from -2.56 to 2.54. Raw messages get arbitrary status bytes too.
        const uint8_t a = rng() & 0xFF, b = rng() & 0xFF, c = rng() & 0xFF;
        switch (rng() % 4) {
          case 0: e.note(NoteOn{uint8_t(a & 15), b, float(c) / 100.0f}); break;
          case 1: e.note(NoteOff{0, b, 0.0f}); break;
          case 2: e.note(PitchBend{0, 0, (float(a) - 128.0f) / 50.0f}); break;
          default: e.note(Midi{a, b, c}); break;
        }
      }
      e.process(channels);
    });
    expect_sane(l);
    expect_sane(r);
  }
  EXPECT_EQ(allocations, 0u);
}

TEST(PolyEngineRobustness, NonFiniteAndExtremeParameters) {
  auto e = engine();
  size_t allocations = allocations_during([&] {
    for (uint32_t i = 0; i < row::COUNT; ++i) {
      for (float v : {std::nanf(""), INFINITY, -INFINITY}) e->set_param(i, v);
    }
  });
  // The non-finite values should have left the settings alone, so this round plays the default
  // sound.
  torture(*e, 1);
  // Every row at a large and at a negative value (beyond what the shell would send).
  for (const float v : {1e6f, -1e6f, 1.0f, 0.0f}) {
    allocations += allocations_during([&] {
      for (uint32_t i = 0; i < row::COUNT; ++i) e->set_param(i, v);
      // Gain and trim are put back after the sweep so that the output can still be held against
      // the bound in expect_sane. The same engine goes through all four values and carries its
      // state from one to the next.
      e->set_param(row::GAIN, 1.0f);
      e->set_param(92, 0.0f);  // trim
    });
    torture(*e, 2);
  }
  EXPECT_EQ(allocations, 0u);
}

TEST(PolyEngineRobustness, TenThousandNoteEventsInOneBlock) {
  auto e = engine();
  e->set_param(row::WIDTH, 3.0f);
  std::vector<float> l(256), r(256);
  const std::span<float> channels[2] = {l, r};
  const size_t allocations = allocations_during([&] {
    for (int i = 0; i < 10000; ++i) {
      // Since 7 and 128 share no factor, the steps visit all 128 keys. Each third event is a note
      // off for a key other than the two just started: the first three use keys 0, 7 and 14.
      const uint8_t key = static_cast<uint8_t>((i * 7) % 128);
      if (i % 3 == 2) {
        e->note(NoteOff{0, key, 0.0f});
      } else {
        e->note(NoteOn{0, key, 1.0f});
      }
    }
    // The events all arrive before this one block, so the engine has to take in the whole load
    // without rendering in between and without growing its storage.
    e->process(channels);
    e->reset();
  });
  EXPECT_EQ(allocations, 0u);
  expect_sane(l);
  EXPECT_LE(e->allocation().sounding(), MAX_SOUNDING);
}

TEST(PolyEngineRobustness, SampleRatesFrom8kTo384k) {
  for (const double rate : {8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0}) {
    auto e = engine(rate);
    e->set_param(row::RESO, 1.0f);
    e->set_param(row::ENV, 1.0f);
    e->set_param(row::LOW_PASS, 5.0f);
    e->set_param(row::WIDTH, 3.0f);
    e->set_param(row::BALANCE, 0.5f);
    // Key 127 is about 12.5 kHz, above half the sample rate at 8 and 22.05 kHz, so the oscillators
    // are also driven past the highest frequency those rates can hold.
    for (uint8_t k : {24, 60, 96, 127}) e->note(NoteOn{0, k, 1.0f});
    // The length is a quarter of a second at any rate, from 2000 frames at 8 kHz to 96000 at 384
    // kHz.
    const Stereo out = render(*e, static_cast<size_t>(rate / 4), 333);
    expect_sane(out.left);
    expect_sane(out.right);
    // Silence would pass expect_sane, so this makes sure that the patch really sounds at each
    // rate.
    EXPECT_GT(peak(out.left), 0.01) << rate;
    torture(*e, 3);
  }
}

}  // namespace
}  // namespace zorbel_engine
