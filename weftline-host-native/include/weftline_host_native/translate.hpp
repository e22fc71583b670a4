// Turns the shell's input events into the editor's raw input: positions from window pixels into
// logical units, pixel wheel deltas into lines, key names into keys.
#pragma once

#include <optional>

#include "weftline_host_native/shell.hpp"

namespace weftline_host_native {

struct Translator {
  double physical_scale = 1.0;  // zoom x window scale: window pixels per logical unit
  double window_scale = 1.0;
  float last_x =
      -1.0f;  // the last pointer position in logical units; (-1, -1) after a scale change
  float last_y = -1.0f;

  void rescale(double zoom, double scale) {
    physical_scale = zoom * scale;
    window_scale = scale;
    last_x = last_y = -1.0f;
  }
};

}  // namespace weftline_host_native
