// The engine's copy of the front-panel parameters (rows 0..27) and the conversions that write it.
#pragma once

#include <array>
#include <cstdint>

#include "zorbel_engine/bank.hpp"  // PathPanel
#include "zorbel_engine/row_ranges.hpp"

namespace zorbel_engine {

// The panel settings as the voices and the banks read them. Defaults are the table's defaults.
// `path` is what every bank lane reads: a voice hands a copy with its modulation added to its
// lane at each tick (the cutoff offsets and the VCO 1 pitch offset are not knobs, only carriers
// of that modulation).
struct PanelParams {
  PathPanel path{.effect = true, .stop = true};

  // repeat and glide
  double repeat_speed = 0.5;
  bool repeat_on = false;
  double synced_repeat_hz = 0.0;  // derived: 0 while "Sync" is off
  double glide_time = 0.5;
  bool portamento_on = false;

  // envelope
  double attack = 0.0;
  double decay = 1.0;
  bool sustain = false;
  bool long_times = false;

  // vibrato
  double vibrato_speed = 0.5;
  double vibrato_depth = 0.5;
  bool vibrato = false;
  bool delay_vibrato = false;
  bool cutoff_vibrato = false;

  bool bender = false;
};

// Writes rows 0..27 except "Sync" (which belongs to the engine); false for every other row.
bool apply_panel(PanelParams& panel, uint32_t index, float value) noexcept;

// ---- rows a host may modulate per voice ----

// A row whose value the voices read straight from the panel, so an offset in the row's units
// moves one voice alone. The product marks these rows modulatable and checks their ranges.
struct VoiceModRow {
  uint32_t row;
  float min;
  float max;
};
inline constexpr std::array<VoiceModRow, 10> VOICE_MOD_ROWS = {{
    {row::BALANCE, 0.0f, 1.0f},
    {row::VCO2, 0.0f, 1.0f},
    {row::FINE, -1.0f, 1.0f},
    {row::HIGH_PASS, 0.0f, static_cast<float>(CUTOFF_TRAVEL)},
    {row::LOW_PASS, 0.0f, static_cast<float>(CUTOFF_TRAVEL)},
    {row::RESO, 0.0f, 1.0f},
    {row::ENV, 0.0f, 1.0f},
    {row::ATTACK, 0.0f, 1.0f},
    {row::DECAY, 0.0f, 1.0f},
    {row::VIBRATO_DEPTH, 0.0f, 1.0f},
}};
inline constexpr int VOICE_MOD_COUNT = static_cast<int>(VOICE_MOD_ROWS.size());

// The entry of VOICE_MOD_ROWS for a row, or -1.
constexpr int voice_mod_index(uint32_t r) noexcept {
  for (int i = 0; i < VOICE_MOD_COUNT; ++i) {
    if (VOICE_MOD_ROWS[i].row == r) return i;
  }
  return -1;
}

// The panel's setting of VOICE_MOD_ROWS[index], in the row's units.
double& voice_mod_field(PanelParams& panel, int index) noexcept;

}  // namespace zorbel_engine
