// The code-drawn toggle (bat handle), lamp button and command button.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline_core {

// Draws a toggle, a lamp and a push button directly from the control state, keeping nothing
// between calls. Toggle and lamp count a value of 0.5 or more as on, while the push button ignores
// the value and reacts to hover and press. Sizes are fractions of the shorter side, so the shapes
// scale with the control, and widget_context clips the drawing to it.
void ToggleSwitch::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
               const ControlState& state) {
  const double r = std::min(rect.w, rect.h) / 2.0;
  const double cx = rect.x + rect.w / 2.0;
  const double cy = rect.y + rect.h / 2.0;
  auto owner = widget_context(pixmap, rect, transform);
  cairo_t* cr = owner.get();
  cairo_arc(cr, cx, cy, 0.45 * r, 0.0, 2.0 * std::numbers::pi);
  set_colour(cr, colours_.track);
  cairo_fill(cr);

  set_colour(cr, state.active ? colours_.accent : colours_.light);
  // With three steps, values from 0.25 to 0.75 show a centre dot. Returning here matters, as 0.5
  // would otherwise draw the handle upwards.
  if (state.steps == 3 && std::abs(state.value - 0.5f) <= 0.25f) {
    cairo_arc(cr, cx, cy, 0.8 * 0.22 * r, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
    return;
  }
  cairo_move_to(cr, cx, cy);
  // y grows downwards, so subtracting points the handle up for on. The round cap adds half the
  // line width, reaching 0.85 + 0.11 = 0.96 of r, still inside the control.
  cairo_line_to(cr, cx, state.value >= 0.5f ? cy - 0.85 * r : cy + 0.85 * r);
  cairo_set_line_width(cr, 0.22 * r);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void Lamp::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                const ControlState& state) {
  const float b = 0.12f * std::min(rect.w, rect.h);
  // A 100 by 50 control has b = 6, leaving a lamp of 88 by 38.
  const Rect inset{rect.x + b, rect.y + b, rect.w - 2.0f * b, rect.h - 2.0f * b};
  auto cr = widget_context(pixmap, rect, transform);
  // Being on outranks hover and press, so a lit lamp looks the same under the pointer.
  const Colour& colour = state.value >= 0.5f           ? colours_.accent
                         : state.hover || state.active ? colours_.lit
                                                       : colours_.off;
  fill_rounded(cr.get(), colour, inset, 0.2f * std::min(inset.w, inset.h));
}

void Push::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                const ControlState& state) {
  // At rest nothing is painted, so whatever is already in the pixmap stays visible.
  if (!state.hover && !state.active) return;
  auto cr = widget_context(pixmap, rect, transform);
  fill_rounded(cr.get(), state.active ? colours_.press : colours_.hover, rect,
               0.2f * std::min(rect.w, rect.h));
}

}  // namespace weftline_core
