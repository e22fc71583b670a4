// The oscillator path bank, measured on its rendered output: pitch, VCO 2 intervals, aliasing,
// the lanes against the scalar form, silence, determinism and robustness.
#include "zorbel_engine/bank.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "alloc_counter.hpp"
#include "bank_signal.hpp"

namespace zorbel_engine {
namespace {

using bank_signal::key_pitch;
using bank_signal::LaneSetup;

// Drives path banks through control ticks and judges the rendered samples, mostly as numbers
// measured from a signal rather than stored audio. A test fills a LaneSetup, and the bank_signal
// helpers hand it to the bank on the first sample and again after each 32, then collect one float
// sequence per lane. Pitch is read from zero crossings and aliasing from a spectrum, while the
// lane, effect and reset tests compare whole sequences for equality. The last group feeds NaN,
// infinite and out-of-range controls at several sample rates and asks for finite, bounded output.
constexpr double RATE = 48000.0;
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// ---- pitch -------------------------------------------------------------------------------------

struct FootageCase {
  uint8_t scale;
  double hz;
};

class Footage : public testing::TestWithParam<FootageCase> {};

// Scale 2 is the 440 Hz reference and each step up or down is an octave, so scale 0 gives 440 / 4
// = 110 Hz and scale 4 gives 440 * 4 = 1760 Hz. One second is rendered and the first 4800 samples
// (0.1 s) are left out, so the start of the note does not disturb the measurement. The rest still
// spans about 99 periods at 110 Hz, enough for a tolerance of one part in ten thousand.
TEST_P(Footage, Key69SoundsAtTheFootagesPitch) {
  LaneSetup s;  // key 69, effect off: VCO 1 only
  s.panel.scale = GetParam().scale;
  const auto x = bank_signal::render_one(RATE, s, 48000);
  EXPECT_NEAR(bank_signal::zero_crossing_hz(x, RATE, 4800), GetParam().hz, GetParam().hz * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(PathBank, Footage,
                         testing::Values(FootageCase{0, 110.0}, FootageCase{1, 220.0},
                                         FootageCase{2, 440.0}, FootageCase{3, 880.0},
                                         FootageCase{4, 1760.0}));

// Key 57 lies (57 - 36) / 12 = 1.75 octaves above C2, and the offset of 1.0 brings it to 2.75, the
// pitch of key 69. Getting 440 Hz at both rates shows that the phase step is scaled by the sample
// rate the bank was built with.
TEST(PathBankPitch, VcoOnePitchOffsetAndOtherRates) {
  for (const double rate : {44100.0, 96000.0}) {
    LaneSetup s;
    s.pitch_oct = key_pitch(57);
    s.panel.vco1_pitch_offset = 1.0;  // an octave up: 440 Hz again
    const auto x = bank_signal::render_one(rate, s, static_cast<int>(rate));
    EXPECT_NEAR(bank_signal::zero_crossing_hz(x, rate, 4800), 440.0, 0.05) << rate;
  }
}

// VCO 2 alone (Duet, balance 1) at key 69: 440 Hz times the tuned ratio, whatever the footage.
struct Vco2Case {
  Tuning tuning;
  double interval;
  uint8_t scale;
  double ratio;
};

class Vco2Ratio : public testing::TestWithParam<Vco2Case> {};

// Balance 1 leaves VCO 2 alone in the mix, so the zero crossings measure it without VCO 1 adding
// its own. The cases with scale 0 and scale 4 would come out octaves away if VCO 2 followed the
// footage: Free at 0.5 must stay at 440 * 2.5 = 1100 Hz even though VCO 1 is then two octaves
// down.
TEST_P(Vco2Ratio, SoundsAtTheTunedRatioOfTheEightFootPitch) {
  const Vco2Case c = GetParam();
  LaneSetup s;
  s.panel.effect = true;
  s.panel.balance = 1.0;
  s.panel.select = Select::Duet;
  s.panel.tuning = c.tuning;
  s.panel.vco2_interval = c.interval;
  s.panel.scale = c.scale;
  const auto x = bank_signal::render_one(RATE, s, 48000);
  const double hz = 440.0 * c.ratio;
  EXPECT_NEAR(bank_signal::zero_crossing_hz(x, RATE, 4800), hz, hz * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(PathBank, Vco2Ratio,
                         testing::Values(Vco2Case{Tuning::Free, 0.0, 2, 1.0},
                                         Vco2Case{Tuning::Free, 0.5, 2, 2.5},
                                         Vco2Case{Tuning::Free, 0.5, 0, 2.5},  // not the scale
                                         Vco2Case{Tuning::Just, 0.1, 4, 4.0 / 3.0},
                                         Vco2Case{Tuning::Just, 0.5, 2, 2.5},
                                         Vco2Case{Tuning::Equal, 0.5, 2, std::exp2(16.0 / 12.0)},
                                         Vco2Case{Tuning::Equal, 0.1, 2, std::exp2(5.0 / 12.0)}));

// ---- aliasing ----------------------------------------------------------------------------------

struct AliasCase {
  Wave wave;
  int key;
  double floor_db;  // measured floor plus a margin of about 8 dB
};

class AliasFloor : public testing::TestWithParam<AliasCase> {};

// Everything in the spectrum that is not a harmonic of the note (nor DC) is aliasing.
TEST_P(AliasFloor, DecimatedOscillatorKeepsAliasesFarBelowTheHarmonics) {
  const AliasCase c = GetParam();
  LaneSetup s;
  s.panel.wave = c.wave;
  s.pitch_oct = key_pitch(c.key);
  // N must be a power of two for the FFT in spectrum_db(). START skips the first 0.1 s, so the
  // window sees the settled tone rather than its onset.
  constexpr size_t N = 16384, START = 4800;
  const auto x = bank_signal::render_one(RATE, s, static_cast<int>(START + N));
  const auto db = bank_signal::spectrum_db(x, START, N);
  const double f0 = C2_HZ * std::exp2(key_pitch(c.key));
  const double bin = RATE / N;
  double worst = -400.0;
  for (size_t i = 0; i < db.size(); ++i) {
    const double f = static_cast<double>(i) * bin;
    const double harmonic = std::round(f / f0) * f0;
    // A bin is 48000 / 16384 = 2.93 Hz wide, so this leaves out about 23 Hz on both sides of a
    // harmonic, more than the main lobe of the window, and also DC and its skirt. For key 108, f0
    // is about 4186 Hz: its sixth harmonic, 25116 Hz, would fold to 22884 Hz, far from the fifth
    // at 20930 Hz, and is therefore counted.
    if (f < 40.0 || std::fabs(f - harmonic) < 8.0 * bin) continue;
    worst = std::max(worst, db[i]);
  }
  // The levels are relative to the loudest bin, so the limit does not depend on the output gain.
  EXPECT_LT(worst, c.floor_db);
}

INSTANTIATE_TEST_SUITE_P(PathBank, AliasFloor,
                         testing::Values(AliasCase{Wave::Sawtooth, 96, -77.0},    // -84.9 dB
                                         AliasCase{Wave::Sawtooth, 108, -75.0},   // -83.4 dB
                                         AliasCase{Wave::Sawtooth, 120, -69.0},   // -77.1 dB
                                         AliasCase{Wave::Square, 108, -75.0},     // -83.5 dB
                                         AliasCase{Wave::Triangle, 108, -90.0},   // -99.7 dB
                                         AliasCase{Wave::ChorusI, 108, -80.0}));  // -88.9 dB

// ---- lanes against the scalar form -------------------------------------------------------------

// Four different voices in one bank, each also rendered by the scalar form with its lane's seed.
class LanesMatchScalar : public testing::TestWithParam<std::tuple<Wave, Select>> {};

// The settings differ from lane to lane, so a value read from the wrong lane changes the result.
// Lane 3 has the effect off beside three lanes that have it on, which makes one routine serve both
// states at once. The comparisons are exact: the wide, plain and scalar forms must do the same
// arithmetic in the same order, and reordering a sum in just one of them can fail here.
TEST_P(LanesMatchScalar, EveryRoutineRendersEachLaneLikeTheScalarForm) {
  const auto [wave, select] = GetParam();
  std::array<AvalancheNoise, LANES> noises{AvalancheNoise(11), AvalancheNoise(22),
                                           AvalancheNoise(33), AvalancheNoise(44)};
  std::vector<LaneSetup> setups(LANES);
  for (int lane = 0; lane < LANES; ++lane) {
    LaneSetup& s = setups[static_cast<size_t>(lane)];
    s.panel.wave = wave;
    s.panel.select = select;
    s.panel.effect = lane != 3;
    s.panel.balance = 0.3 * lane;
    s.panel.vco2_interval = 0.2 * lane;
    s.panel.reso = 0.3 * lane;
    s.panel.low_pass = 9.0 - lane;
    s.panel.high_pass = 0.5 * lane;
    s.panel.env = 0.5;
    s.panel.scale = static_cast<uint8_t>(lane + 1);
    s.env = 0.25 * lane;
    s.pitch_oct = key_pitch(40 + 17 * lane);
    s.amp = 1.0 - 0.2 * lane;
  }
  PathBank bank(noises, RATE);  // the wide FIR routines where the CPU has AVX
  const auto lanes = bank_signal::render(bank, setups, 3000);
  PathBank plain(noises, RATE);
  plain.set_simd(Simd::Plain);
  EXPECT_EQ(bank_signal::render(plain, setups, 3000), lanes);
  for (int lane = 0; lane < LANES; ++lane) {
    // The scalar path gets the noise seed of the lane it stands for; with another seed the noise
    // mixes could not match.
    ScalarPath scalar({noises[static_cast<size_t>(lane)]}, RATE);
    const auto one = bank_signal::render(scalar, {setups[static_cast<size_t>(lane)]}, 3000)[0];
    // Two silent paths would compare equal, so the reference must first be shown to sound.
    EXPECT_GT(bank_signal::peak(one), 0.01f);
    for (size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(lanes[static_cast<size_t>(lane)][i], one[i]) << "lane " << lane << " sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    PathBank, LanesMatchScalar,
    testing::Combine(testing::Values(Wave::Triangle, Wave::Square, Wave::Sawtooth, Wave::ChorusI,
                                     Wave::ChorusII),
                     testing::Values(Select::Duet, Select::RingLo, Select::RingHi, Select::RingFix,
                                     Select::PitchedNoise, Select::WhiteNoise)));

TEST(PathBankRoutines, SixteenRoutinesOneForEachWaveformAndMix) {
  std::set<uint8_t> routines;
  for (int w = 0; w < 5; ++w) {
    for (int s = 0; s < 6; ++s) routines.insert(PathBank::routine_kind(Wave(w), Select(s)));
  }
  EXPECT_EQ(routines.size(), 16u);
  EXPECT_EQ(PathBank::routine_kind(Wave::ChorusI, Select::RingLo),
            PathBank::routine_kind(Wave::ChorusII, Select::RingFix));
  PathBank bank(RATE);
  LaneSetup s;
  s.panel.wave = Wave::Square;
  s.panel.select = Select::WhiteNoise;
  bank.control(0, s.panel, s.pitch_oct, 0.0, 0.0, s.env, s.amp);
  EXPECT_EQ(bank.routine_kind(), PathBank::routine_kind(Wave::Square, Select::WhiteNoise));
}

// ---- behaviour ---------------------------------------------------------------------------------

TEST(PathBankBehaviour, AmpAtOrBelowOnePercentIsSilent) {
  for (const double amp : {0.01, 0.0, -1.0, NAN_VALUE}) {
    LaneSetup s;
    s.amp = amp;
    const auto x = bank_signal::render_one(RATE, s, 2000);
    EXPECT_EQ(bank_signal::peak(x), 0.0f) << amp;
  }
}

// With the effect on, balance 1 and white noise would replace VCO 1 altogether, so any leak past
// the switch shows at once. The output must equal that of balance 0 sample for sample. Equal seeds
// keep the noise from being a difference between the two banks.
TEST(PathBankBehaviour, EffectOffLetsOnlyVcoOneThrough) {
  LaneSetup off;
  off.panel.effect = false;
  off.panel.balance = 1.0;
  off.panel.select = Select::WhiteNoise;
  LaneSetup dry = off;
  dry.panel.effect = true;
  dry.panel.balance = 0.0;
  const std::array<AvalancheNoise, LANES> seeds{AvalancheNoise(1), AvalancheNoise(2),
                                                AvalancheNoise(3), AvalancheNoise(4)};
  PathBank a(seeds, RATE), b(seeds, RATE);
  EXPECT_EQ(bank_signal::render(a, {off}, 3000)[0], bank_signal::render(b, {dry}, 3000)[0]);
}

// The second render gives the same controls from sample 0, so a difference can come only from
// state that reset() left behind, such as filter memory, phases or the noise position. High
// resonance and pitched noise make such leftovers audible.
TEST(PathBankBehaviour, ResetLaneRestartsItExactly) {
  LaneSetup s;
  s.panel.effect = true;
  s.panel.balance = 0.5;
  s.panel.select = Select::PitchedNoise;
  s.panel.reso = 0.8;
  PathBank bank(RATE);
  const auto first = bank_signal::render(bank, {s, s, s, s}, 2000);
  bank.reset();
  const auto again = bank_signal::render(bank, {s, s, s, s}, 2000);
  EXPECT_EQ(first, again);
  EXPECT_NE(first[0], first[1]);  // every lane has its own noise
}

TEST(PathBankBehaviour, SetPhasesAndChorusPhase) {
  PathBank bank(RATE);
  LaneSetup s;
  s.panel.wave = Wave::ChorusII;
  bank.set_phases(2, 0x80000000u);
  bank.set_chorus_phase(1, 0x40000000u);
  const auto x = bank_signal::render(bank, {s, s, s, s}, 64);
  EXPECT_NE(x[0], x[2]);  // half a cycle apart
  // Chorus II runs at 5 Hz: 64 host samples move the phase by 64 * 2 * 5 / 96000 of a cycle.
  const double moved = 64.0 * 2.0 * std::floor(5.0 / 96000.0 * 4294967296.0);
  EXPECT_NEAR(static_cast<double>(bank.chorus_phase(1)), 0x40000000u + moved, 1.0);
  EXPECT_NEAR(static_cast<double>(bank.chorus_phase(0)), moved, 1.0);
}

TEST(PathBankBehaviour, ControlAndRenderDoNotAllocate) {
  PathBank bank(RATE);
  LaneSetup s;
  s.panel.effect = true;
  s.panel.balance = 0.5;
  // Counting starts after the bank is built, so construction may allocate. The selection changes
  // at every tick, which brings switching between routines under the same rule as steady
  // rendering.
  alloc_counter::Watch watch;
  for (int i = 0; i < 64 * 32; ++i) {
    if (i % 32 == 0) {
      for (int lane = 0; lane < LANES; ++lane) {
        s.panel.select = Select(i / 32 % 6);
        bank.control(lane, s.panel, s.pitch_oct, 0.0, 0.0, 0.5, 1.0);
      }
    }
    bank.render();
  }
  EXPECT_EQ(watch.allocations(), 0u);
}

TEST(PathBankBehaviour, RefusesANonPositiveRate) {
  for (const double rate : {0.0, -48000.0, NAN_VALUE}) {
    // The variable needs its name: as a statement, PathBank(rate) would declare a new variable
    // called rate instead of passing the value to the constructor.
    EXPECT_THROW(PathBank bank(rate), std::invalid_argument) << rate;
  }
}

// ---- robustness --------------------------------------------------------------------------------

struct Hostile {
  const char* name;
  LaneSetup setup;
};

std::vector<Hostile> hostile_setups() {
  std::vector<Hostile> out;
  LaneSetup s;
  s.panel.effect = true;
  s.panel.select = Select::RingHi;
  s.panel.balance = NAN_VALUE;
  s.panel.reso = NAN_VALUE;
  s.panel.fine = NAN_VALUE;
  s.panel.vco2_interval = NAN_VALUE;
  s.panel.low_pass = NAN_VALUE;
  s.panel.high_pass_offset = NAN_VALUE;
  s.panel.env = NAN_VALUE;
  s.panel.vco1_pitch_offset = NAN_VALUE;
  s.pitch_oct = NAN_VALUE;
  s.vco2_mod_oct = NAN_VALUE;
  s.cutoff_vib_oct = NAN_VALUE;
  s.env = NAN_VALUE;
  s.amp = NAN_VALUE;
  out.push_back({"all NaN", s});
  // An amp of NaN silences the lane, so the first case alone says little about the other controls.
  // With amp at 1 the same NaNs meet a sounding voice.
  s.amp = 1.0;
  out.push_back({"NaN but amp", s});
  LaneSetup big;
  big.panel.effect = true;
  big.panel.select = Select::Duet;
  big.panel.balance = INF;
  big.panel.reso = INF;
  big.panel.env = INF;
  big.panel.low_pass_offset = INF;
  big.pitch_oct = 1e9;
  big.vco2_mod_oct = 1e9;
  big.cutoff_vib_oct = -INF;
  big.env = INF;
  big.amp = INF;
  out.push_back({"huge", big});
  LaneSetup loud;
  loud.panel.effect = true;
  loud.panel.wave = Wave::ChorusII;
  loud.panel.select = Select::PitchedNoise;
  loud.panel.balance = 1.0;
  loud.panel.reso = 1.0;
  loud.panel.low_pass = 5.0;
  loud.panel.scale = 200;
  loud.pitch_oct = -INF;
  out.push_back({"full resonance, odd scale", loud});
  LaneSetup top;
  top.panel.scale = 4;
  // C2 is about 65.4 Hz, so 8 octaves up is 16.7 kHz, and scale 4 adds two more to reach about 67
  // kHz, far above half of a 48 kHz rate.
  top.pitch_oct = 8.0;  // beyond the 0.45-cycle limit
  top.panel.reso = 1.0;
  top.panel.high_pass = 10.0;
  top.panel.low_pass = 10.0;
  out.push_back({"highest pitch and cutoffs", top});
  return out;
}

class Robustness : public testing::TestWithParam<double> {};

TEST_P(Robustness, HostileControlsGiveFiniteBoundedOutput) {
  const double rate = GetParam();
  for (const Hostile& h : hostile_setups()) {
    const auto x = bank_signal::render_one(rate, h.setup, 4000);
    // Both checks are needed: peak() passes over NaN, because std::max keeps its first argument
    // when the comparison is false. The limit of 20 catches a filter that runs away and is not an
    // expected level.
    EXPECT_TRUE(bank_signal::all_finite(x)) << h.name << " at " << rate;
    EXPECT_LT(bank_signal::peak(x), 20.0f) << h.name << " at " << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(PathBank, Robustness,
                         testing::Values(8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0,
                                         192000.0, 384000.0));

}  // namespace
}  // namespace zorbel_engine
