// Turns the shell's input events into the editor's raw input: positions from window pixels into
// logical units, pixel wheel deltas into lines, key names into keys.
#pragma once

#include "weftline_core/input.hpp"
#include "weftline_host_native/shell.hpp"

namespace weftline_host_native {

// The pointer position before any move, and again after a scale change: it hits no control, so a
// press that comes before the first move at the new scale cannot land on a control by accident.
inline constexpr float NO_POSITION = -1.0f;

struct Translator {
  double physical_scale = 1.0;  // zoom x window scale: window pixels per logical unit
  double window_scale = 1.0;    // the shell's scale factor
  float last_x = NO_POSITION;   // the last pointer position in logical units
  float last_y = NO_POSITION;

  void rescale(double zoom, double scale) {
    physical_scale = zoom * scale;
    window_scale = scale;
    last_x = last_y = NO_POSITION;
  }

  // The raw input for one shell event at time `now_ms`: kind Ignored for what the editor does not
  // use (entering, drags passing over, focus gained, modifier keys alone). Buttons and the wheel
  // carry the last pointer position: X reports them where the pointer already is.
  weftline_core::RawEvent translate(const ShellEvent& event, double now_ms);
};

}  // namespace weftline_host_native
