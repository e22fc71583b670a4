// PathBank: the complete sound paths of four voices (two oscillators, noise, balance mixer,
// high-/low-pass pair, amplifier) in the four f32 lanes of one SIMD bank, run at twice the host
// rate and decimated back to it.
//
// How the engine drives a bank:
//  - Voice v lives in bank v / 4, lane v % 4. A bank is built once per engine for the host rate;
//    construction sizes everything and resets all lanes. Nothing allocates afterwards.
//  - Every control tick (CONTROL_PERIOD host samples) the engine calls control() once for every lane of the
//    bank with the voice's panel settings (modulations added) and its pitch, envelope and amp.
//    Pitches and filter gains then ramp linearly over the next period (STEPS_PER_TICK oversampled
//    steps), so each lane must get exactly one control() call per tick.
//  - Every host sample, an awake bank renders one sample per lane: `Lanes s = bank.render();`.
//    A bank whose four voices are idle is simply not rendered; its state stays frozen.
//  - render() and render_banks() run one of 16 straight-line audio routines (VCO 1 waveform x
//    select mix), picked by control() from the panel's "Wave" and "Select"; routine_kind() shows
//    which.
//  - set_phases() starts a fresh unison voice at a given phase; chorus_phase()/set_chorus_phase()
//    read and align the per-lane chorus LFO. reset(lane) silences a lane, reset() all four.
//
// The same template with T = float is the one-lane scalar form (ScalarPath) of the same math.
#pragma once

#include <array>
#include <cstdint>

#include "zorbel_engine/avalanche_noise.hpp"
#include "zorbel_engine/control_period.hpp"
#include "zorbel_engine/diode_ring.hpp"
#include "zorbel_engine/effect_vco.hpp"
#include "zorbel_engine/filter_pair.hpp"
#include "zorbel_engine/fir.hpp"
#include "zorbel_engine/lanes.hpp"
#include "zorbel_engine/path.hpp"
#include "zorbel_engine/row_ranges.hpp"
#include "zorbel_engine/simd.hpp"

namespace zorbel_engine {

enum class Wave : uint8_t { Triangle, Square, Sawtooth, ChorusI, ChorusII };
enum class Select : uint8_t { Duet, RingLo, RingHi, RingFix, PitchedNoise, WhiteNoise };

inline constexpr uint8_t FOOTAGE_8 = 2;  // the 8' entry of "Scale" (32', 16', 8', 4', 2')

// The panel settings one lane reads at a control tick, with the voice's modulations added.
struct PathPanel {
  uint8_t scale = FOOTAGE_8;  // 0..4 = 32', 16', 8', 4', 2'
  Wave wave = Wave::Sawtooth;
  Select select = Select::Duet;
  bool effect = false;         // the effect section (VCO 2, ring, noise) reaches the mix
  double balance = 0.0;        // 0..1, VCO 1 -> effect
  double vco2_interval = 0.0;  // "VCO 2" knob, 0..1
  double fine = 0.0;           // -1..1
  Tuning tuning = Tuning::Free;
  double high_pass = 0.0;  // knob travel 0..10 (octaves above 20 Hz)
  double low_pass = CUTOFF_TRAVEL;
  double high_pass_offset = 0.0;  // modulation, knob travel
  double low_pass_offset = 0.0;
  bool stop = false;
  double reso = 0.0;               // 0..1
  double env = 0.0;                // envelope amount to both cutoffs, 0..1 = 4 octaves
  double vco1_pitch_offset = 0.0;  // octaves
};

// Everything one lane gets at a control tick (see BasicPathBank::control).
struct LaneInput {
  PathPanel panel;
  double pitch_oct = 0.0;
  double vco2_mod_oct = 0.0;
  double cutoff_vib_oct = 0.0;
  double env = 0.0;
  double amp = 0.0;
};

enum class MixKind : uint8_t { Duet, Ring, Pitched, White };


inline constexpr OscKind osc_kind(Wave wave) noexcept {
  switch (wave) {
    case Wave::Triangle:
      return OscKind::Triangle;
    case Wave::Square:
      return OscKind::Square;
    case Wave::Sawtooth:
      return OscKind::Sawtooth;
    default:
      return OscKind::Pulse;
  }
}

inline constexpr MixKind mix_kind(Select select) noexcept {
  switch (select) {
    case Select::Duet:
      return MixKind::Duet;
    case Select::PitchedNoise:
      return MixKind::Pitched;
    case Select::WhiteNoise:
      return MixKind::White;
    default:
      return MixKind::Ring;
  }
}

template <class T>
class BasicPathBank {
 public:
  static constexpr int COUNT = LaneTypes<T>::COUNT;
  using Bits = typename LaneTypes<T>::Bits;
  using Mask = typename LaneTypes<T>::Ints;

  // Throw std::invalid_argument for a rate that is not > 0 (the engine refuses those earlier).
  BasicPathBank(const std::array<AvalancheNoise, COUNT>& noises, double host_rate);
  explicit BasicPathBank(double host_rate);  // fresh noise seeds for every lane
  void set_sample_rate(double host_rate);

  void reset(int lane) noexcept;  // audio thread
  void reset() noexcept;          // audio thread

  // Once per control tick per lane. pitch_oct: octaves above C2 (Pitch modulation included);
  // vco2_mod_oct: VCO 2 pitch modulation; cutoff_vib_oct: vibrato to both cutoffs; env: envelope
  // level; amp: amplitude 0..1 (at or below 0.01 the lane is silent).
  void control(int lane, const PathPanel& panel, double pitch_oct, double vco2_mod_oct,
               double cutoff_vib_oct, double env, double amp) noexcept;  // audio thread
  // True when the call changed nothing: the lane had this very input (bit for bit) at its last
  // control(), its ramps had arrived and its cutoff smoothers stood still, so further calls with
  // that input may be left out while the bank renders.
  bool control(int lane, const LaneInput& input) noexcept;  // audio thread
  // The same for a lane of a bank that will not render before its next control(): cheaper, and
  // the bank renders after that control() exactly as if every tick had been a control(). True
  // when the call changed nothing: the previous call had the same input (the caller knows that)
  // and the cutoff smoothers have arrived, so further calls with that input may be left out.
  bool control_idle(int lane, const LaneInput& input) noexcept;  // audio thread

  // One host sample of every lane (a block of one frame).
  T render() noexcept;  // audio thread

  // `frames` host samples of each of `count` banks: out[i][f] is what the f-th render() of
  // banks[i] would return. Banks playing the same routine run side by side in the widest form
  // every one of them allows, so their filter chains share the latency of one.
  static constexpr int MAX_BANKS = 8;  // banks looked at together for groups
  static constexpr int MAX_RUN = CONTROL_PERIOD;  // frames a block routine passes over at once
  static void render_banks(BasicPathBank* const* banks, T* const* out, int count,
                           int frames) noexcept;  // audio thread

  // The audio routine, 4 x oscillator kind + mix kind: the wave and select pairs that share one.
  static uint8_t routine_kind(Wave wave, Select select) noexcept {
    return static_cast<uint8_t>(4 * static_cast<int>(osc_kind(wave)) +
                                static_cast<int>(mix_kind(select)));
  }
  uint8_t routine_kind() const noexcept { return kind_; }
  // The widest form the routines may use, as far as the CPU has it; every form gives the same
  // bits, and tests compare them.
  void set_simd(Simd level) noexcept;
  Simd simd() const noexcept { return simd_; }

  void set_phases(int lane, uint32_t phase) noexcept;  // both oscillators; audio thread
  uint32_t chorus_phase(int lane) const noexcept { return get(chorus_phase_, lane); }
  void set_chorus_phase(int lane, uint32_t phase) noexcept { put(chorus_phase_, lane, phase); }
  double rate2() const noexcept { return rate2_; }

 private:
  struct Ramp {  // f32 ramp per lane; targets live with the lane's control state
    T current{};
    T step{};
  };
  struct RampTarget {
    float target = 0.0f;
    bool initialised = false;
  };
  struct IncrementTarget {
    uint32_t target = 0;
    float target_f = 0.0f;
    bool initialised = false;
  };
  // The increments' inputs: VCO 1 by (exponent, footage shift, rate2), VCO 2 by its settings,
  // pitch and rate2 (padding zeroed, so that they compare by their bits).
  struct Vco1Key {
    double exponent = 0.0, rate2 = 0.0;
    int64_t shift = 0;
  };
  struct Vco2Key {
    double interval = 0.0, fine = 0.0, pitch = 0.0, rate2 = 0.0;
    uint64_t flags = 0;  // tuning, times four, fixed
  };
  struct LaneControl {
    IncrementTarget vco1, vco2;
    RampTarget balance, high_gain, low_gain, amp;
    FilterPair filters;
    LastResult<Vco1Key, uint32_t> vco1_increment;
    LastResult<Vco2Key, uint32_t> vco2_increment;
    LaneInput pending;  // the last control_idle() input, not yet applied
    bool has_pending = false;
    LaneInput applied;  // the last control() input
    bool has_applied = false;
  };

  void apply(int lane, const LaneInput& input, bool move_smoothers) noexcept;
  bool ramps_arrived(int lane) const noexcept;
  static FilterSettings filter_settings(const LaneInput& input) noexcept;

  using BlockRoutine = void (*)(BasicPathBank* const* banks, T* const* out, int frames) noexcept;

  template <OscKind K, MixKind M, int N, int ROWS>
  static void render_block(BasicPathBank* const* banks, T* const* out, int frames) noexcept;
  template <OscKind K, MixKind M, int N>
  static void block_plain(BasicPathBank* const* banks, T* const* out, int frames) noexcept;
  template <OscKind K, MixKind M, int N>
  static void block_avx(BasicPathBank* const* banks, T* const* out, int frames) noexcept;
  template <OscKind K, MixKind M, int N>
  static void block_avx512(BasicPathBank* const* banks, T* const* out, int frames) noexcept;
  static BlockRoutine block_routine_for(int kind, int n, Simd level) noexcept;
  static int group_limit(Simd level) noexcept;

  void retarget(Ramp& ramp, RampTarget& target, int lane, float value) noexcept;
  static void retarget(OscState<T>& osc, IncrementTarget& target, int lane,
                       uint32_t value) noexcept;

  // oscillators and chorus LFO
  OscState<T> vco1_;
  OscState<T> vco2_;
  Bits chorus_phase_{};
  uint32_t chorus_increment_ = 0;
  float chorus_depth_ = 0.7f;
  // per-step ramps
  Ramp balance_, high_gain_, low_gain_, amp_;
  // filters and noise
  RingBank<T> high_stage_;
  RingBank<T> low_stage_;
  NoiseBank<T> noise_;
  HostBandBank<T> band_vco1_, band_vco2_, band_shape_;
  DecimatorBank<T> decimator_;
  const T* fir_;               // the coefficient table spread over the lanes (shared)
  const WideLanes* fir_wide_;  // and over two rows of lanes (shared)
  const Lanes16* fir_quad_;    // and four taps over four rows (shared)
  Mask vco2_path_{};           // lanes whose mix uses VCO 2
  Mask shape_path_{};          // lanes whose mix uses the VCO 2 shape
  // control-rate state
  std::array<LaneControl, COUNT> lanes_{};
  double rate2_ = 0.0;
  Simd simd_ = simd_supported();
  uint8_t kind_ = 0;  // routine_kind() of the panel's wave and select
};

using PathBank = BasicPathBank<Lanes>;
using ScalarPath = BasicPathBank<float>;

extern template class BasicPathBank<Lanes>;
extern template class BasicPathBank<float>;

}  // namespace zorbel_engine
