// The eight-slot modulation matrix: sources, destinations, curves, slot rules and the smoothers.
#pragma once

#include <array>
#include <cstdint>

#include "zorbel_engine/row_ranges.hpp"

namespace zorbel_engine {

using SourceValues = std::array<double, SOURCE_COUNT>;
using DestValues = std::array<double, DEST_COUNT>;

namespace source {
inline constexpr uint8_t ENV = 0;
inline constexpr uint8_t LFO = 1;
inline constexpr uint8_t VELOCITY = 2;
inline constexpr uint8_t KEY = 3;
inline constexpr uint8_t MOD_WHEEL = 4;
inline constexpr uint8_t AFTERTOUCH = 5;
inline constexpr uint8_t NOTE_RANDOM = 6;
inline constexpr uint8_t SPREAD = 7;
inline constexpr uint8_t STACK_POS = 8;
inline constexpr uint8_t GATE = 9;
inline constexpr uint8_t VOICE_INDEX = 10;
inline constexpr uint8_t DELAY = 11;
inline constexpr uint8_t PITCH_BEND = 12;
inline constexpr uint8_t CHORUS_LFO = 13;
inline constexpr uint8_t SAMPLE_HOLD = 14;
inline constexpr uint8_t CONSTANT = 15;
inline constexpr uint8_t NONE = SOURCE_COUNT;  // only as "Scale By"
static_assert(CONSTANT + 1 == SOURCE_COUNT);

// One value for the whole engine: LFO, Mod Wheel, Pitch Bend, Constant.
inline constexpr uint32_t GLOBAL_MASK = 0x9012;
// Natural range -1..1: LFO, Key, Spread, Stack Pos, Pitch Bend, Chorus LFO.
inline constexpr uint32_t BIPOLAR_MASK = 0x318A;

// None counts as global.
inline constexpr bool is_global(uint8_t s) noexcept { return s >= NONE || (GLOBAL_MASK >> s) & 1u; }
inline constexpr bool is_bipolar(uint8_t s) noexcept { return s < NONE && (BIPOLAR_MASK >> s) & 1u; }
}  // namespace source

namespace dest {
inline constexpr uint8_t PITCH = 0;
inline constexpr uint8_t VCO2_PITCH = 1;
inline constexpr uint8_t BALANCE = 2;
inline constexpr uint8_t LOW_PASS = 3;
inline constexpr uint8_t HIGH_PASS = 4;
inline constexpr uint8_t CUTOFF = 5;
inline constexpr uint8_t RESO = 6;
inline constexpr uint8_t AMP = 7;
inline constexpr uint8_t PAN = 8;
inline constexpr uint8_t ATTACK = 9;
inline constexpr uint8_t DECAY = 10;
inline constexpr uint8_t ENV_LENGTH = 11;
inline constexpr uint8_t VIBRATO_DEPTH = 12;
inline constexpr uint8_t FILTER_ENV = 13;
inline constexpr uint8_t VCO1_PITCH = 14;
inline constexpr uint8_t VIBRATO_SPEED = 15;
inline constexpr uint8_t REPEAT_RATE = 16;
static_assert(REPEAT_RATE + 1 == DEST_COUNT);

// Range factor of each destination: semitones for the pitches, octaves of travel for cutoffs.
inline constexpr std::array<double, DEST_COUNT> RANGE = {12, 12, 1, 4, 4, 4, 1, 1, 1,
                                                         1,  1,  1, 1, 1, 12, 1, 1};

inline constexpr bool is_shared(uint8_t d) noexcept { return d > VCO1_PITCH; }
inline constexpr bool is_pitch(uint8_t d) noexcept {
  return d == PITCH || d == VCO2_PITCH || d == VCO1_PITCH;
}
// Whether a routing from `s` to `d` can have an effect: shared destinations read global sources only.
inline constexpr bool takes(uint8_t d, uint8_t s) noexcept {
  return !is_shared(d) || source::is_global(s);
}
}  // namespace dest

enum class Polarity : uint8_t { Plain, Bipolar, Abs, Unipolar };
enum class Shape : uint8_t { Lin, Exp, Log };

// A curve entry is polarity * SHAPE_COUNT + shape.
inline constexpr int SHAPE_COUNT = static_cast<int>(Shape::Log) + 1;
static_assert(CURVE_COUNT == (static_cast<int>(Polarity::Unipolar) + 1) * SHAPE_COUNT);

// One routing: source through a curve, times depth, optionally scaled by a second source.
struct Slot {
  double depth = 0.0;
  Shape shape = Shape::Lin;
  Polarity polarity = Polarity::Plain;
  Shape scale_shape = Shape::Lin;
  Polarity scale_polarity = Polarity::Plain;
  uint8_t destination = dest::PITCH;
  uint8_t scale_by = source::NONE;
  uint8_t source = source::ENV;
  bool on = false;

  // The value of one of the slot's rows ("Scale By" entry 0 is None).
  void set(ModField field, float value) noexcept;
  double contribution(const SourceValues& sources) const noexcept;
  bool in_scope() const noexcept {
    return !dest::is_shared(destination) ||
           (source::is_global(source) && source::is_global(scale_by));
  }
};

struct Matrix {
  // Slot 1 routes Spread to Pan at full depth, so "Spread" pans a stack out of the box.
  std::array<Slot, MOD_SLOT_COUNT> slots = {
      Slot{.depth = 1.0, .destination = dest::PAN, .source = source::SPREAD, .on = true}};

  // Per-voice destinations. Out of scope (a silent voice) every source but Env and Gate reads 0
  // for the slots that drive Amp, so a voice whose amplitude comes from the matrix can fall silent.
  DestValues evaluate(const SourceValues& sources, bool in_scope) const noexcept;
  // The two shared destinations, from global sources only.
  DestValues evaluate_shared(const SourceValues& sources) const noexcept;
  // Some active slot reshapes the envelope times.
  bool shapes_envelope() const noexcept;
  // Some switched-on slot reads `s`, as its source or to scale by.
  bool reads(uint8_t s) const noexcept;
};

// Control-rate smoothing of the matrix outputs: pitches through two fast stages, the rest through
// one slow stage, Amp not at all (the envelope is already smooth).
struct Smoothers {
  double fast = 1.0;
  double slow = 1.0;
  std::array<double, 3> pre{};  // Pitch, VCO 2 Pitch, VCO 1 Pitch
  DestValues out{};

  const DestValues& tick(const DestValues& targets) noexcept;
  void snap(const DestValues& targets) noexcept;
};

}  // namespace zorbel_engine
