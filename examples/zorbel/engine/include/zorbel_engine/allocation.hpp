// Voice allocation: unison stacks over the 20-voice pool, stealing, solo/legato key following,
// the sustain pedal, and the random generators behind Note Random, S&H and random positions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ostrel_dsp/held_keys.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/row_ranges.hpp"
#include "zorbel_engine/zorbel_voice.hpp"

namespace zorbel_engine {

inline constexpr int VOICES = 20;
inline constexpr int MAX_SOUNDING = 16;
static_assert(VOICES <= 32, "voice masks are 32 bits");

enum class VoiceState : uint8_t { Free, Held, Released, Stolen };
enum class Distribution : uint8_t { Lin, Geo, Rnd };

// xorshift64* with draws in [0, 1).
struct XorShift64Star {
  uint64_t state;

  double next() noexcept {
    uint64_t x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state = x;
    return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) * 0x1p-53;
  }
  double unipolar() noexcept { return ((2.0 * next() - 1.0) + 1.0) * 0.5; }
  double bipolar() noexcept { return 2.0 * next() - 1.0; }
};

// The stack parameters ("Width", "Mode", "Legato", "Detune", "Spread", "Phase", "Dist").
struct StackSettings {
  double detune = 12.0;  // cents across the stack
  double spread = 0.0;
  double phase = 1.0;  // 0: every voice starts at phase 0; 1: random start phases
  uint8_t width = 1;   // 1..16
  Distribution distribution = Distribution::Lin;
  bool solo = false;
  bool legato = false;
};

// The per-voice engine state that note handling writes.
struct VoiceTable {
  std::array<ZorbelVoice, VOICES> voice;
  std::array<bool, VOICES> gate{};
  std::array<bool, VOICES> retrigger{};  // one-sample pulse
  std::array<bool, VOICES> snap{};       // smoothers jump at the next tick
  std::array<double, VOICES> out_gain{};
  std::array<SourceValues, VOICES> sources{};
  std::array<double, VOICES> poly_pressure{};
  // Oscillator start phase for a voice's bank lane, applied by the engine after the note.
  std::array<std::optional<uint32_t>, VOICES> start_phase{};
};

// Up to 16 voice indices.
struct Members {
  std::array<uint8_t, MAX_WIDTH> voice{};
  int count = 0;
};

class Allocation {
 public:
  Allocation() noexcept { reset(); }

  // Back to the default: all voices free, generators at their seeds, so a reset engine replays
  // the same random values for the same notes.
  void reset() noexcept;

  // Voices, one bit each, that a note may act on: those of the same note, where notes are told
  // apart (by channel or id) beyond their key.
  using VoiceMask = uint32_t;
  static constexpr VoiceMask ALL_VOICES = (VoiceMask{1} << VOICES) - 1;

  // Starts a note, or retriggers the stack of the same key among `same_note`; returns the voices
  // that now play it.
  Members note_on(VoiceTable& t, const StackSettings& s, uint8_t key, double velocity,
                  VoiceMask same_note = ALL_VOICES) noexcept;
  // Releases the key's voices among `same_note` (the solo stack follows the held keys).
  void note_off(VoiceTable& t, uint8_t key, VoiceMask same_note = ALL_VOICES) noexcept;
  void set_pedal(VoiceTable& t, bool down) noexcept;
  void clear_sustained(uint8_t key) noexcept { sustain_set_[key >> 6] &= ~(1ull << (key & 63)); }
  // Released and stolen voices whose bank fell silent become free.
  void free_silent(const VoiceTable& t) noexcept;
  // A new S&H value for voice v.
  double draw_sample_hold(int v) noexcept { return voice_rng_[v].unipolar(); }

  Members members(uint64_t stack) const noexcept;
  int sounding() const noexcept;
  std::optional<uint64_t> oldest(VoiceState s) const noexcept;
  void make_room(VoiceTable& t, int width) noexcept;
  uint64_t start_stack(VoiceTable& t, const StackSettings& s, uint8_t key,
                       double velocity) noexcept;

  // state
  VoiceState state(int v) const noexcept { return state_[v]; }
  uint8_t key(int v) const noexcept { return key_[v]; }
  double position(int v) const noexcept { return position_[v]; }
  uint64_t stack(int v) const noexcept { return stack_[v]; }
  std::optional<uint64_t> solo_stack() const noexcept { return solo_stack_; }
  bool pedal() const noexcept { return pedal_; }

 private:
  void steal_stack(VoiceTable& t, uint64_t id) noexcept;
  void release(VoiceTable& t, int v) noexcept;
  void redraw(VoiceTable& t, int v, double velocity) noexcept;
  Members note_on_solo(VoiceTable& t, const StackSettings& s, uint8_t key,
                       double velocity) noexcept;
  bool sustained(uint8_t key, const std::array<uint64_t, 2>& set) const noexcept {
    return (set[key >> 6] >> (key & 63)) & 1u;
  }
  bool in_solo_stack(int v) const noexcept { return solo_stack_ && stack_[v] == *solo_stack_; }

  std::optional<uint64_t> solo_stack_;
  std::array<uint64_t, VOICES> stack_{};
  std::array<double, VOICES> position_{};
  std::array<uint64_t, VOICES> steal_order_{};
  std::array<uint64_t, 2> sustain_set_{};  // keys released while the pedal was down
  std::array<XorShift64Star, VOICES> voice_rng_{};
  uint64_t stack_counter_ = 0;
  uint64_t steal_counter_ = 0;
  ostrel_dsp::HeldKeys held_;
  std::array<XorShift64Star, 2> stack_rng_{};  // start phases, random positions
  XorShift64Star note_rng_{};
  std::array<VoiceState, VOICES> state_{};
  std::array<uint8_t, VOICES> key_{};
  bool pedal_ = false;
};

}  // namespace zorbel_engine
