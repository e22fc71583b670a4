// The code-drawn fader and selector: a slot, a cap and (fader) a lit part or (selector) detent
// ticks.
#include <algorithm>

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline_core {
namespace {

// Draws the fader and selector out of rounded rectangles, the slot first and the cap over it.
// SlotGeometry::of gives the cap's height and top edge, with value 1 at the top and 0 at the
// bottom. The selector's ticks use the same travel as the cap, which keeps the two aligned, so a
// change to one needs the other. Coordinates are in the control's own units, and the context from
// widget_context supplies the transform and clip.
float slot_width(const Rect& rect) { return std::max(1.0f, 0.18f * rect.w); }
// The cap's travel: at least one unit so a squat control still moves.
float travel(const Rect& rect, float cap) { return std::max(1.0f, rect.h - cap); }

}  // namespace

SlotGeometry SlotGeometry::of(const Rect& rect, float value) {
  // In a 20 by 100 control the cap is min(12, 25) = 12 high. That leaves a travel of 88, so value
  // 0.25 puts its top edge 66 below the control's.
  const float m = std::min(0.6f * rect.w, 0.25f * rect.h);
  return {m, rect.y + (1.0f - unit(value)) * travel(rect, m)};
}

void draw_fader_slot(cairo_t* cr, const SlotColours& c, const Rect& rect, const SlotGeometry& g) {
  const float width = slot_width(rect);
  const float left = rect.x + (rect.w - width) / 2.0f;
  // The track runs between the cap's centres at its two extremes, so it stops half a cap short of
  // each end.
  const float top = rect.y + g.cap / 2.0f;
  const float bottom = rect.y + rect.h - g.cap / 2.0f;
  fill_rounded(cr, c.track, {left, top, width, bottom - top});
  const float lit = g.cap_y + g.cap / 2.0f;
  // The lit part starts at the cap's centre. At value 0 that meets the bottom and there is nothing
  // to fill.
  if (bottom > lit) fill_rounded(cr, c.accent, {left, lit, width, bottom - lit});
}

void draw_selector_slot(cairo_t* cr, const SlotColours& c, const Rect& rect, uint16_t steps) {
  const float m = SlotGeometry::of(rect, 0.0f).cap;
  const float width = slot_width(rect);
  const float cx = rect.x + rect.w / 2.0f;
  const float top = rect.y + m / 2.0f;
  fill_rounded(cr, c.track, {cx - width / 2.0f, top, width, travel(rect, m)});
  // Fewer than three steps are drawn as two end ticks, which also keeps `last` from being zero.
  // Five steps put ticks at 0, 0.25, 0.5, 0.75 and 1.
  const int positions = steps < 3 ? 2 : steps;
  const float last = steps < 3 ? 1.0f : static_cast<float>(steps - 1);
  const float tick = std::max(1.0f, 0.012f * rect.h);
  for (int i = 0; i < positions; ++i) {
    // Taking off half the tick centres it on the line where the cap's centre rests at that step.
    const float y = top + (1.0f - std::min(1.0f, i / last)) * travel(rect, m) - tick / 2.0f;
    // Each tick ends half a slot width short of the slot, leaving a gap on both sides.
    fill_rounded(cr, c.tick, {rect.x, y, cx - width - rect.x, tick});
    fill_rounded(cr, c.tick, {cx + width, y, rect.x + rect.w - (cx + width), tick});
  }
}

void draw_slot_cap(cairo_t* cr, const SlotColours& c, const Rect& rect, const SlotGeometry& g,
                   const ControlState& state) {
  fill_rounded(cr, state.hover || state.active ? c.cap_lit : c.cap,
               {rect.x, g.cap_y, rect.w, g.cap});
  const float line = std::max(1.0f, 0.12f * g.cap);
  fill_rounded(
      cr, state.active ? c.accent : c.light,
      {rect.x + 0.15f * rect.w, g.cap_y + g.cap / 2.0f - line / 2.0f, 0.7f * rect.w, line});
}

void Fader::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                 const ControlState& state) {
  auto cr = widget_context(pixmap, rect, transform);
  const SlotGeometry g = SlotGeometry::of(rect, state.value);
  draw_fader_slot(cr.get(), colours_, rect, g);
  draw_slot_cap(cr.get(), colours_, rect, g, state);
}

void Selector::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                    const ControlState& state) {
  auto cr = widget_context(pixmap, rect, transform);
  draw_selector_slot(cr.get(), colours_, rect, state.steps);
  // The cap follows the value as given, without snapping, so it sits on a tick when the value is
  // itself a step.
  draw_slot_cap(cr.get(), colours_, rect, SlotGeometry::of(rect, state.value), state);
}

}  // namespace weftline_core
