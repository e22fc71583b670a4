// The code-drawn text field (drop-downs, the preset field) and page tab.
#include <algorithm>

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline_core {
namespace {

// Draws two controls from their state with cairo: a field with a chevron at its right end, and a
// tab with a round lamp near its right edge. Each paints its body first and the detail over it, in
// colours from colours_. Coordinates are logical units, so a line one device pixel wide needs a
// width divided by the scale.
constexpr float FIELD_RADIUS = 3.0f;
constexpr float CHEVRON_MAX = 16.0f;
constexpr float CHEVRON_PEN = 1.4f;
constexpr float TAB_OUTLINE = 1.0f;

}  // namespace

void Field::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                 const ControlState& state) {
  const double s = transform.device_scale();
  // Half a device pixel in, so the one-pixel outline lies on whole pixels inside the control.
  const float half = static_cast<float>(0.5 / s);
  // At scale 2 a left edge at 10 moves to 10.25, and the 0.5 wide line covers 10.0 to 10.5,
  // exactly one device pixel.
  const Rect inset{rect.x + half, rect.y + half, rect.w - 2.0f * half, rect.h - 2.0f * half};
  auto owner = widget_context(pixmap, rect, transform);
  cairo_t* cr = owner.get();
  rounded_rect(cr, inset, FIELD_RADIUS);
  set_colour(cr, state.hover || state.active ? colours_.field_lit : colours_.field);
  // Keeps the path, which the outline below strokes.
  cairo_fill_preserve(cr);
  set_colour(cr, colours_.outline);
  cairo_set_line_width(cr, 1.0 / s);
  cairo_stroke(cr);

  // The chevron is centred in a square at the right end. A height of 24 gives c = 16, a centre 8
  // from the edge and q = 2.88.
  const float c = std::min(rect.h, CHEVRON_MAX);
  const float cx = rect.x + rect.w - c / 2.0f;
  const float cy = rect.y + rect.h / 2.0f;
  const float q = std::max(2.0f, 0.18f * c);
  cairo_move_to(cr, cx - q, cy - q / 2.0f);
  cairo_line_to(cr, cx, cy + q / 2.0f);
  cairo_line_to(cr, cx + q, cy - q / 2.0f);
  set_colour(cr, colours_.text);
  cairo_set_line_width(cr, CHEVRON_PEN);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void Tab::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
               const ControlState& state) {
  auto owner = widget_context(pixmap, rect, transform);
  cairo_t* cr = owner.get();
  rounded_rect(cr, rect, 0.2f * rect.h);
  set_colour(cr, state.selected ? colours_.cap : colours_.field);
  cairo_fill_preserve(cr);
  set_colour(cr, colours_.outline);
  cairo_set_line_width(cr, TAB_OUTLINE);
  cairo_stroke(cr);

  const float e = 0.3f * rect.h;
  // The lamp follows the value, not the selection. At height 20 it is 6 across and ends 4.8 before
  // the right edge.
  fill_rounded(cr, state.value >= 0.5f ? colours_.accent : colours_.lamp_off,
               {rect.x + rect.w - 1.8f * e, rect.y + rect.h / 2.0f - 0.5f * e, e, e}, 0.5f * e);
}

}  // namespace weftline_core
