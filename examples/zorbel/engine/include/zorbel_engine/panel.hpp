// The engine's copy of the front-panel parameters (rows 0..27) and the conversions that write it.
#pragma once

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

}  // namespace zorbel_engine
