// Widgets: each draws one control of the faceplate from its state. They hold no parameter values
// and take no input.
#pragma once

#include <cstdint>
#include <memory>

#include "weftline_core/control_state.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"

namespace weftline_core {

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
