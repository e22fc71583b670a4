// Painting a host's indication of a parameter over its control.
#include "weftline/indication.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace weftline {
namespace {

using weftline_core::Colour;
using weftline_core::rgb8;

// The automation states in the colours DAWs use for them; the host's own colour wins.
Colour automation_colour(Indication::Automation automation) {
  switch (automation) {
    case Indication::Automation::Playing: return rgb8(86, 204, 112);
    case Indication::Automation::Recording: return rgb8(232, 64, 64);
    case Indication::Automation::Overriding: return rgb8(242, 154, 46);
    // Present ends up here; None does too, but draw_indication asks for no ring colour in that
    // state.
    default: return rgb8(150, 150, 162);
  }
}

constexpr Colour MAPPING_COLOUR = rgb8(90, 154, 242);

}  // namespace

void draw_indication(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
                     const weftline_core::Transform& transform, const Indication& indication) {
  // Written as a negated comparison so that a NaN size is turned away as well. The 4 unit minimum
  // keeps the ring's w and h positive, since the larger inset takes 3.5 units off each.
  if (indication.empty() || !(rect.w > 4.0f && rect.h > 4.0f)) return;
  auto cr = pixmap.context();
  weftline_core::set_transform(cr.get(), transform);
  if (indication.automation != Indication::Automation::None) {
    // A present but idle lane is a thin ring; one that acts on the value a stronger one.
    const bool acting = indication.automation != Indication::Automation::Present;
    const double width = acting ? 1.5 : 1.0;
    // Cairo centres the pen on the path, so half the width is added to keep the ring's outer edge
    // 1 unit inside the control: a 1.5 pen gives an inset of 1.75.
    const double inset = 1.0 + width / 2.0;
    const double radius = std::min({3.0, rect.w / 4.0, rect.h / 4.0});
    const double x = rect.x + inset, y = rect.y + inset;
    const double w = rect.w - 2.0 * inset, h = rect.h - 2.0 * inset;
    // Only the corners are drawn, clockwise from the top right; cairo joins each arc to the end of
    // the one before with a straight line, which makes the sides.
    cairo_new_sub_path(cr.get());
    cairo_arc(cr.get(), x + w - radius, y + radius, radius, -std::numbers::pi / 2.0, 0.0);
    cairo_arc(cr.get(), x + w - radius, y + h - radius, radius, 0.0, std::numbers::pi / 2.0);
    cairo_arc(cr.get(), x + radius, y + h - radius, radius, std::numbers::pi / 2.0,
              std::numbers::pi);
    cairo_arc(cr.get(), x + radius, y + radius, radius, std::numbers::pi,
              3.0 * std::numbers::pi / 2.0);
    cairo_close_path(cr.get());
    weftline_core::set_colour(
        cr.get(), indication.automation_colour.value_or(automation_colour(indication.automation)));
    cairo_set_line_width(cr.get(), width);
    cairo_stroke(cr.get());
  }
  if (indication.mapped) {
    // The dot shrinks with controls under 15 units on either side: 12 by 20 gives a radius of 2.
    const double radius = std::min({2.5, rect.w / 6.0, rect.h / 6.0});
    cairo_arc(cr.get(), rect.x + rect.w - 2.0 - radius, rect.y + 2.0 + radius, radius, 0.0,
              2.0 * std::numbers::pi);
    weftline_core::set_colour(cr.get(), indication.mapping_colour.value_or(MAPPING_COLOUR));
    cairo_fill(cr.get());
  }
}

}  // namespace weftline
