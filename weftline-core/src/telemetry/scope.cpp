// The oscilloscope trace: samples spread across the rectangle around a zero line at half height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "weftline_core/shapes.hpp"
#include "weftline_core/telemetry.hpp"

namespace weftline_core {
namespace {

// Vertical offset of a sample from the zero line. A NaN sample sits on the zero line: one bad
// sample from the engine must not throw the whole path off the control.
double offset(float sample, float range, double k) {
  if (std::isnan(sample) || range == 0.0f) return 0.0;
  return std::clamp(sample, -range, range) * k;
}

}  // namespace

void Scope::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                 const ControlState&) {
  const ScopeStyle& s = style_;
  if (!(s.range >= 0.0f)) {
    std::fprintf(stderr, "scope range %g is not a number at or above 0\n",
                 static_cast<double>(s.range));
    std::abort();
  }
  const std::vector<float>& samples = *samples_;
  const double hh = rect.h / 2.0;
  const double y0 = rect.y + hh;
  const double width = std::max(s.trace_width, 0.0f);

  // Clipped to the control's whole pixels first: a NaN rectangle makes the logical clip below
  // meaningless, and the control's pixels still bound it.
  ContextPtr cr = widget_context(pixmap, rect, transform);
  // The round caps at both ends reach half a trace width past the rectangle.
  cairo_rectangle(cr.get(), rect.x, rect.y, rect.w, rect.h);
  cairo_clip(cr.get());

  if (samples.empty()) {
    cairo_move_to(cr.get(), rect.x, y0);
    cairo_line_to(cr.get(), rect.x + rect.w, y0);
  } else {
    const double k = std::max(hh - width, 0.0) / s.range;
    const double step = rect.w / static_cast<double>(std::max<std::size_t>(samples.size() - 1, 1));
    cairo_move_to(cr.get(), rect.x, y0 - offset(samples[0], s.range, k));
    for (std::size_t i = 1; i < samples.size(); ++i) {
      cairo_line_to(cr.get(), rect.x + static_cast<double>(i) * step,
                    y0 - offset(samples[i], s.range, k));
    }
  }
  set_colour(cr.get(), s.trace);
  cairo_set_line_width(cr.get(), width);
  cairo_set_miter_limit(cr.get(), 4.0);
  cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr.get());

  if (s.zero_line) {
    cairo_move_to(cr.get(), rect.x, y0);
    cairo_line_to(cr.get(), rect.x + rect.w, y0);
    set_colour(cr.get(), s.zero_line->colour);
    cairo_set_line_width(cr.get(), std::max(s.zero_line->width, 0.0f));
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr.get());
  }
}

}  // namespace weftline_core
