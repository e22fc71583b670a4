// What the rows of the parameter table hold, declared once for the engine that reads them and the
// product's table that offers them: the entries of every choice row, the ranges the engine relies
// on, and how a row's value becomes a switch state or an entry.
#pragma once

#include <cmath>
#include <cstdint>

#include "ostrel_dsp/fx/delay.hpp"
#include "zorbel_engine/rows.hpp"

namespace zorbel_engine {

// ---- entries of the choice rows (values 0 .. count - 1) ----

inline constexpr int FOOTAGE_COUNT = 5;       // "Scale": 32', 16', 8', 4', 2'
inline constexpr int WAVE_COUNT = 5;          // "Wave"
inline constexpr int SELECT_COUNT = 6;        // "Select"
inline constexpr int TUNING_COUNT = 3;        // "Tuning"
inline constexpr int MAX_WIDTH = 16;          // "Width": entry n plays n + 1 voices per note
inline constexpr int DISTRIBUTION_COUNT = 3;  // "Dist"
inline constexpr int DELAY_DIVISION_COUNT =   // "Delay Division": the delay's note values
    static_cast<int>(ostrel_dsp::DELAY_DIVISION_BEATS.size());
inline constexpr int SOURCE_COUNT = 16;  // a slot's "Source"; its "Scale By" offers None first
inline constexpr int DEST_COUNT = 17;    // a slot's "Dest"
inline constexpr int CURVE_COUNT = 12;   // a slot's "Curve" and "Scale Curve": polarity x shape

// Entries of a matrix slot's choice field; 0 for the others.
constexpr int choice_count(ModField field) noexcept {
  switch (field) {
    case ModField::Source: return SOURCE_COUNT;
    case ModField::Dest: return DEST_COUNT;
    case ModField::Curve:
    case ModField::ScaleCurve: return CURVE_COUNT;
    case ModField::ScaleBy: return SOURCE_COUNT + 1;
    default: return 0;
  }
}

// Entries of a choice row; 0 for every other row.
constexpr int choice_count(uint32_t r) noexcept {
  if (is_mod_row(r)) return choice_count(mod_field(r));
  switch (r) {
    case row::SCALE: return FOOTAGE_COUNT;
    case row::WAVE: return WAVE_COUNT;
    case row::SELECT: return SELECT_COUNT;
    case row::TUNING: return TUNING_COUNT;
    case row::WIDTH: return MAX_WIDTH;
    case row::DIST: return DISTRIBUTION_COUNT;
    case row::DELAY_DIVISION: return DELAY_DIVISION_COUNT;
    default: return 0;
  }
}

// ---- continuous ranges ----

inline constexpr float TRIM_MIN_DB = -24.0f;
inline constexpr float TRIM_MAX_DB = 12.0f;

// ---- values into settings ----

// Toggles are on from 0.5 upwards; NaN is off.
inline bool toggle_on(float value) noexcept { return value >= 0.5f; }

// Choices round half away from zero, floor at 0 and stop at the last entry; NaN gives entry 0.
inline uint8_t choice_index(float value, uint8_t last) noexcept {
  if (!(value > 0.0f)) return 0;
  const float r = std::round(value);
  return r >= static_cast<float>(last) ? last : static_cast<uint8_t>(r);
}

// The entry a value picks on a choice row (or a slot's choice field).
inline uint8_t choice_entry(uint32_t r, float value) noexcept {
  return choice_index(value, static_cast<uint8_t>(choice_count(r) - 1));
}
inline uint8_t choice_entry(ModField field, float value) noexcept {
  return choice_index(value, static_cast<uint8_t>(choice_count(field) - 1));
}

}  // namespace zorbel_engine
