// The segmented level meter: two columns of segments coloured by zone, lit up to the level and
// at the peak hold, dimmed elsewhere.
#include <algorithm>
#include <cmath>

#include "weftline_core/shapes.hpp"
#include "weftline_core/telemetry.hpp"

namespace weftline_core {
namespace {

// Exact at both ends, so a segment centred on a threshold takes that zone's colour.
Colour mix(const Colour& from, const Colour& to, float t) {
  const float u = 1.0f - t;
  return {from.r * u + to.r * t, from.g * u + to.g * t, from.b * u + to.b * t,
          from.a * u + to.a * t};
}

// Where `db` lies between two thresholds, 0..1; zones that touch switch at the threshold.
float between(float db, float low, float high) {
  if (!(high > low)) return db > low ? 1.0f : 0.0f;
  return std::clamp((db - low) / (high - low), 0.0f, 1.0f);
}

}  // namespace

Colour zone_colour(const MeterStyle& style, float db) {
  const auto& z = style.zones;
  if (db <= z[0].threshold_db) return z[0].colour;
  if (db <= z[1].threshold_db) {
    return mix(z[0].colour, z[1].colour, between(db, z[0].threshold_db, z[1].threshold_db));
  }
  if (db <= z[2].threshold_db) {
    return mix(z[1].colour, z[2].colour, between(db, z[1].threshold_db, z[2].threshold_db));
  }
  return z[2].colour;
}

void Meter::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                 const ControlState&) {
  const MeterStyle& s = style_;
  const MeterReading& reading = *reading_;
  const int segments = std::max<int>(s.segments, 1);
  const float g =
      (rect.h - static_cast<float>(segments - 1) * s.gap) / static_cast<float>(segments);
  const float d = (s.top_db - s.floor_db) / static_cast<float>(segments);
  const float cw = (rect.w - s.gap) / 2.0f;
  // A rectangle too small for its gaps has no room for a segment; cairo would draw a negative
  // size outside the control.
  if (!(g > 0.0f) || !(cw > 0.0f)) return;

  // Clipped to the control's whole pixels first: a NaN rectangle makes the logical clip below
  // meaningless, and the control's pixels still bound it.
  ContextPtr cr = widget_context(pixmap, rect, transform);
  cairo_rectangle(cr.get(), rect.x, rect.y, rect.w, rect.h);
  cairo_clip(cr.get());

  const float dim = std::clamp(s.dim, 0.0f, 1.0f);
  for (int column = 0; column < 2; ++column) {
    const uint64_t channel = reading.channels == 1 ? 0 : static_cast<uint64_t>(column);
    const bool shown = channel < reading.channels;
    const float level = reading.level[channel];
    const float hold = reading.hold[channel];
    const float cx = rect.x + static_cast<float>(column) * (s.gap + cw);
    for (int i = 0; i < segments; ++i) {
      const float low = s.floor_db + static_cast<float>(i) * d;
      const Colour zone = zone_colour(s, low + d / 2.0f);
      const bool lit = shown && (level > low || (low < hold && hold <= low + d));
      set_colour(cr.get(), lit ? zone : mix(s.base, zone, dim));
      const float top =
          rect.y + rect.h - static_cast<float>(i + 1) * g - static_cast<float>(i) * s.gap;
      cairo_rectangle(cr.get(), cx, top, cw, g);
      cairo_fill(cr.get());
    }
  }
}

}  // namespace weftline_core
