// The code-drawn knob: track, value arc, body and pointer.
#include <algorithm>
#include <numbers>

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline_core {
namespace {

// The dial's travel: 270 degrees centred on straight up.
constexpr double SWEEP = 270.0;
constexpr double START = -135.0;
// Arcs shorter than this are not drawn (a bipolar knob at its origin shows no arc).
constexpr double MIN_ARC = 0.01;

double angle_of(float value) { return unit(value) * SWEEP + START; }

}  // namespace

void Knob::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                const ControlState& state) {
  const double r = std::min(rect.w, rect.h) / 2.0;
  const Dial dial{rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f};
  const double s = transform.device_scale();
  auto owner = widget_context(pixmap, rect, transform);
  cairo_t* cr = owner.get();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  cairo_set_line_width(cr, 0.12 * r);
  dial.arc(cr, START, START + SWEEP, 0.88 * r, s);
  set_colour(cr, colours_.track);
  cairo_stroke(cr);

  const double value = angle_of(state.value);
  const double origin = angle_of(state.origin);
  if (std::max(value, origin) - std::min(value, origin) > MIN_ARC) {
    dial.arc(cr, std::min(value, origin), std::max(value, origin), 0.88 * r, s);
    set_colour(cr, colours_.accent);
    cairo_stroke(cr);
  }

  cairo_new_sub_path(cr);
  cairo_arc(cr, dial.cx, dial.cy, 0.66 * r, 0.0, 2.0 * std::numbers::pi);
  set_colour(cr, state.hover || state.active ? colours_.body_lit : colours_.body);
  cairo_fill(cr);

  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  dial.point(value, 0.18 * r, x0, y0);
  dial.point(value, 0.56 * r, x1, y1);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, 0.09 * r);
  set_colour(cr, state.active ? colours_.accent : colours_.light);
  cairo_stroke(cr);
}

}  // namespace weftline_core
