// Fader and selector pieces: the groove, its lit part, and the cap that rides in it.
#include <algorithm>

#include "palette.hpp"
#include "sprites.hpp"

namespace artwork {
namespace {

constexpr double GROOVE_W = 3.2;

}  // namespace

void draw_slot(Canvas& c, double travel, bool lit) {
  cairo_t* cr = c.cr();
  const double x = (c.width() - GROOVE_W) / 2;
  const double top = travel / 2 - 1.6;
  const double h = c.height() - travel + 3.2;
  if (lit) {
    // Only the groove's floor lights; the widget shows it below the cap's centre.
    rounded_rect(cr, x + 0.6, top + 0.6, GROOVE_W - 1.2, h - 1.2, (GROOVE_W - 1.2) / 2);
    fill(cr, palette::ACCENT_GLOW);
    cairo_rectangle(cr, c.width() / 2 - 0.35, top + 0.6, 0.7, h - 1.2);
    fill(cr, with_alpha(palette::ACCENT_HOT, 0.55));
    return;
  }
  // The cut in the panel: lit lower lip, dark walls, a floor in shadow.
  rounded_rect(cr, x - 0.6, top - 0.6, GROOVE_W + 1.2, h + 1.2, (GROOVE_W + 1.2) / 2);
  vertical_gradient(cr, top, rgb8(10, 10, 11), top + h, rgb8(92, 92, 98));
  cairo_fill(cr);
  rounded_rect(cr, x, top, GROOVE_W, h, GROOVE_W / 2);
  fill(cr, rgb8(6, 6, 7));
  rounded_rect(cr, x + 0.6, top + 0.6, GROOVE_W - 1.2, h - 1.2, (GROOVE_W - 1.2) / 2);
  fill(cr, rgb8(26, 22, 23));
}

void draw_cap(Canvas& c, bool selector) {
  cairo_t* cr = c.cr();
  const double w = c.width();
  const double h = c.height();
  const double r = std::min(1.8, h * 0.2);
  // Body: a moulded cap, its upper face catching the light, its lower lip in shade.
  rounded_rect(cr, 0, 0, w, h, r);
  fill(cr, rgb8(6, 6, 7));
  rounded_rect(cr, 0.5, 0.4, w - 1.0, h - 1.0, r - 0.3);
  vertical_gradient(cr, 0, rgb8(88, 88, 94), h, rgb8(24, 24, 27));
  cairo_fill(cr);
  rounded_rect(cr, 1.2, 1.0, w - 2.4, h / 2 - 1.2, r - 0.6);
  vertical_gradient(cr, 0, rgb8(255, 255, 255, 0.20f), h / 2, rgb8(255, 255, 255, 0.03f));
  cairo_fill(cr);
  // The index line across the middle: white on faders, the accent on selectors.
  const double line = std::max(1.1, c.px());
  cairo_rectangle(cr, 1.4, h / 2 - line / 2, w - 2.8, line);
  fill(cr, selector ? palette::ACCENT_GLOW : palette::POINTER);
}

}  // namespace artwork
