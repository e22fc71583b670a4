// Drawing helpers shared by the widgets: rounded rectangles, arcs on a dial, and a context clipped
// to one control.
#pragma once

#include <cairo.h>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"

namespace weftline_core {

// A value as a position 0..1: clamped, and NaN read as 0 so bad values still draw a position.
float unit(float v) noexcept;

// Appends a closed path: the rectangle with quadratic corners of `radius`, clamped to
// [0, min(w, h) / 2] so an oversized radius gives a stadium. Clockwise from (x + r, y).
void rounded_rect(cairo_t* cr, const Rect& rect, float radius);
// Fills the rectangle rounded by min(4, 0.3 min(w, h)).
void fill_rounded(cairo_t* cr, const Colour& colour, const Rect& rect);
// Fills the rectangle rounded by `radius`.
void fill_rounded(cairo_t* cr, const Colour& colour, const Rect& rect, float radius);

// Dial angles: degrees, 0 pointing up, positive clockwise.
struct Dial {
  float cx = 0.0f;
  float cy = 0.0f;
  // The point at `degrees` and distance `radius` from the centre.
  void point(double degrees, double radius, double& x, double& y) const;
  // Appends an arc as a polyline of equal angle steps, fine enough for `device_scale` (about one
  // segment per 3 device pixels, 2 to 512 segments).
  void arc(cairo_t* cr, double from, double to, double radius, double device_scale) const;
};

// The device pixels that `rect` covers through `transform`, rounded outward.
PixelRect device_rect(const Rect& rect, const Transform& transform);

// A context on `pixmap` with `transform` set and its drawing clipped to the device pixels of the
// control's `rect`, so a widget never paints over its neighbours.
ContextPtr widget_context(Pixmap& pixmap, const Rect& rect, const Transform& transform);

}  // namespace weftline_core
