// Rows of the synthesizer's parameter table (row = CLAP id - 1), as the engine and the product
// address them, and the rows of the modulation matrix's slots.
#pragma once

#include <cstdint>

namespace zorbel_engine::row {
inline constexpr uint32_t SCALE = 0;
inline constexpr uint32_t WAVE = 1;
inline constexpr uint32_t SELECT = 2;
inline constexpr uint32_t BALANCE = 3;
inline constexpr uint32_t VCO2 = 4;
inline constexpr uint32_t EFFECT = 5;
inline constexpr uint32_t FINE = 6;
inline constexpr uint32_t TUNING = 7;
inline constexpr uint32_t HIGH_PASS = 8;
inline constexpr uint32_t LOW_PASS = 9;
inline constexpr uint32_t STOP = 10;
inline constexpr uint32_t RESO = 11;
inline constexpr uint32_t ENV = 12;
inline constexpr uint32_t ATTACK = 13;
inline constexpr uint32_t DECAY = 14;
inline constexpr uint32_t SUSTAIN = 15;
inline constexpr uint32_t LONG = 16;
inline constexpr uint32_t VIBRATO_SPEED = 17;
inline constexpr uint32_t VIBRATO_DEPTH = 18;
inline constexpr uint32_t VIBRATO = 19;
inline constexpr uint32_t DELAY_VIBRATO = 20;
inline constexpr uint32_t CUTOFF_VIBRATO = 21;
inline constexpr uint32_t REPEAT_SPEED = 22;
inline constexpr uint32_t REPEAT = 23;
inline constexpr uint32_t SYNC = 24;
inline constexpr uint32_t GLIDE_TIME = 25;
inline constexpr uint32_t PORTAMENTO = 26;
inline constexpr uint32_t BENDER = 27;
inline constexpr uint32_t GAIN = 28;
inline constexpr uint32_t WIDTH = 29;
inline constexpr uint32_t MODE = 30;
inline constexpr uint32_t LEGATO = 31;
inline constexpr uint32_t DETUNE = 32;
inline constexpr uint32_t SPREAD = 33;
inline constexpr uint32_t PHASE = 34;
inline constexpr uint32_t DIST = 35;
inline constexpr uint32_t MOD_FIRST = 36;  // the matrix slots, see mod_slot_row
inline constexpr uint32_t MOD_LAST = 91;
inline constexpr uint32_t TRIM = 92;
inline constexpr uint32_t CHORUS_ON = 93;
inline constexpr uint32_t CHORUS_MODE = 94;
inline constexpr uint32_t CHORUS_RATE = 95;
inline constexpr uint32_t CHORUS_DEPTH = 96;
inline constexpr uint32_t CHORUS_MIX = 97;
inline constexpr uint32_t CHORUS_HISS = 98;
inline constexpr uint32_t CHORUS_DRIFT = 99;
inline constexpr uint32_t CHORUS_RIPPLE = 100;
inline constexpr uint32_t DELAY_ON = 101;
inline constexpr uint32_t DELAY_TIME = 102;
inline constexpr uint32_t DELAY_SYNC = 103;
inline constexpr uint32_t DELAY_DIVISION = 104;
inline constexpr uint32_t DELAY_FEEDBACK = 105;
inline constexpr uint32_t DELAY_MIX = 106;
inline constexpr uint32_t DELAY_PING_PONG = 107;
inline constexpr uint32_t REVERB_ON = 108;
inline constexpr uint32_t REVERB_SIZE = 109;
inline constexpr uint32_t REVERB_DECAY = 110;
inline constexpr uint32_t REVERB_DAMP = 111;
inline constexpr uint32_t REVERB_MIX = 112;
inline constexpr uint32_t LIMIT = 113;
inline constexpr uint32_t REVERB_LOW_CUT = 114;
inline constexpr uint32_t DELAY_COLOUR = 115;
inline constexpr uint32_t FIX = 116;
inline constexpr uint32_t COUNT = 117;
}  // namespace zorbel_engine::row

namespace zorbel_engine {

// ---- the modulation matrix's rows: MOD_SLOT_COUNT slots of MOD_SLOT_FIELDS rows each ----

inline constexpr uint32_t MOD_SLOT_COUNT = 8;

// The rows of one slot, in row order.
enum class ModField : uint32_t { On, Source, Dest, Curve, ScaleBy, ScaleCurve, Depth };
inline constexpr uint32_t MOD_SLOT_FIELDS = static_cast<uint32_t>(ModField::Depth) + 1;

// Row of one field of matrix slot `slot` (0-based: slot 0 is "Mod 1").
constexpr uint32_t mod_slot_row(uint32_t slot, ModField field) noexcept {
  return row::MOD_FIRST + MOD_SLOT_FIELDS * slot + static_cast<uint32_t>(field);
}

// Whether a row belongs to the matrix.
constexpr bool is_mod_row(uint32_t r) noexcept { return r >= row::MOD_FIRST && r <= row::MOD_LAST; }

// The slot and the field of a matrix row.
constexpr uint32_t mod_slot(uint32_t r) noexcept { return (r - row::MOD_FIRST) / MOD_SLOT_FIELDS; }
constexpr ModField mod_field(uint32_t r) noexcept {
  return static_cast<ModField>((r - row::MOD_FIRST) % MOD_SLOT_FIELDS);
}

static_assert(mod_slot_row(MOD_SLOT_COUNT - 1, ModField::Depth) == row::MOD_LAST);
static_assert(row::MOD_LAST + 1 == row::TRIM, "the matrix rows end where the effect rows begin");

}  // namespace zorbel_engine
