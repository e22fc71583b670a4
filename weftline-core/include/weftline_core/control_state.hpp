// What a control shows: the plain record a binding fills in and a widget paints. It knows no
// pixels, so the bindings can produce it without the drawing toolkit.
#pragma once

#include <cstdint>

namespace weftline_core {

// Produced by its binding and completed by the view with the pointer flags.
struct ControlState {
  float value = 0.0f;   // normalised position 0..1
  float origin = 0.0f;  // normalised start of the value arc (0, or 0.5 when bipolar)
  uint16_t steps = 0;   // detents of a stepped control; 0 when continuous
  uint8_t hover = 0;    // the pointer is over the control
  uint8_t active = 0;   // the control is being pressed or dragged
  uint8_t focus = 0;
  uint8_t selected = 0;  // a tab whose page is shown
  uint8_t dimmed = 0;    // disabled: drawn dimmed
  bool operator==(const ControlState&) const = default;
};
static_assert(sizeof(ControlState) == 16);

}  // namespace weftline_core
