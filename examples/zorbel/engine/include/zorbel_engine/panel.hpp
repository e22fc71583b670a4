// The engine's copy of the front-panel parameters (rows 0..27) and the conversions that write it.
#pragma once

#include <cmath>
#include <cstdint>

#include "zorbel_engine/bank.hpp"  // Wave, Select
#include "zorbel_engine/effect_vco.hpp"  // Tuning
#include "zorbel_engine/rows.hpp"

namespace zorbel_engine {

// Toggles are on from 0.5 upwards; NaN is off.
inline bool toggle_on(float value) noexcept { return value >= 0.5f; }

// Choices round half away from zero, floor at 0 and stop at the last entry; NaN gives entry 0.
inline uint8_t choice_index(float value, uint8_t last) noexcept {
  if (!(value > 0.0f)) return 0;
  const float r = std::round(value);
  return r >= static_cast<float>(last) ? last : static_cast<uint8_t>(r);
}

// The panel settings as the voices and the banks read them. Defaults are the table's defaults.
// The two cutoff offsets and the VCO 1 pitch offset are not knobs: a voice adds its modulation
// to them for the duration of its bank call.
struct PanelParams {
  // repeat and glide
  double repeat_speed = 0.5;
  bool repeat_on = false;
  double synced_repeat_hz = 0.0;  // derived: 0 while "Sync" is off
  double glide_time = 0.5;
  bool portamento_on = false;

  // filters, in knob travel (octaves above 20 Hz)
  double low_pass = 10.0;
  double high_pass = 0.0;
  double low_pass_offset = 0.0;
  double high_pass_offset = 0.0;
  double reso = 0.0;
  double env = 0.0;
  bool stop = true;

  // envelope
  double attack = 0.0;
  double decay = 1.0;
  bool sustain = false;
  bool long_times = false;

  // oscillators and effect section
  double balance = 0.0;
  uint8_t scale = 2;  // 0..4 = 32', 16', 8', 4', 2'
  Wave wave = Wave::Sawtooth;
  Select select = Select::Duet;
  bool effect = true;
  double vco1_pitch_offset = 0.0;  // octaves

  // vibrato
  double vibrato_speed = 0.5;
  double vibrato_depth = 0.5;
  bool vibrato = false;
  bool delay_vibrato = false;
  bool cutoff_vibrato = false;

  // VCO 2
  double vco2_interval = 0.0;
  double fine = 0.0;
  Tuning tuning = Tuning::Free;

  bool bender = false;
};

// Writes rows 0..27 except "Sync" (which belongs to the engine); false for every other row.
bool apply_panel(PanelParams& panel, uint32_t index, float value) noexcept;

}  // namespace zorbel_engine
