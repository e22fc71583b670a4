// Widgets: each draws one control of the faceplate from its state. They hold no parameter values
// and take no input.
#pragma once

#include <cstdint>
#include <memory>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"

namespace weftline_core {

// What a control shows, produced by its binding and completed by the view with the pointer flags.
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

class Widget {
 public:
  virtual ~Widget() = default;
  // Paints `state` for the control at logical `rect`; `transform` maps logical units to `pixmap`
  // (a uniform scale with a translation).
  virtual void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                    const ControlState& state) = 0;
  // Whether the widget paints its own dimmed look (else the compositor dims it).
  virtual bool draws_dimmed() const { return false; }
};

using WidgetPtr = std::unique_ptr<Widget>;

}  // namespace weftline_core
