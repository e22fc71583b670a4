// Button faces and lamps, drawn alike on the faceplate and in the sprites.
#include "parts.hpp"

#include <algorithm>

#include "palette.hpp"

namespace artwork {

void button_face(cairo_t* cr, double x, double y, double w, double h, double px) {
  namespace p = palette;
  const double r = std::min(3.0, h * 0.2);
  // The well the button sits in, then the cap with its lit top edge.
  rounded_rect(cr, x, y, w, h, r);
  fill(cr, rgb8(14, 14, 16));
  rounded_rect(cr, x + 0.6, y + 0.5, w - 1.2, h - 1.4, r - 0.4);
  vertical_gradient(cr, y, p::BUTTON_FACE_TOP, y + h, p::BUTTON_FACE_BOTTOM);
  cairo_fill(cr);
  rounded_rect(cr, x + 0.6 + px / 2, y + 0.5 + px / 2, w - 1.2 - px, h - 1.4 - px, r - 0.4);
  vertical_gradient(cr, y, rgb8(255, 255, 255, 0.28f), y + h * 0.6, rgb8(255, 255, 255, 0.0f));
  cairo_set_line_width(cr, px);
  cairo_stroke(cr);
}

void lamp(cairo_t* cr, double x, double y, double w, double h, bool lit, double px) {
  namespace p = palette;
  const double r = std::min(w, h) * 0.3;
  const double cx = x + w / 2;
  const double cy = y + h / 2;
  rounded_rect(cr, x - px, y - px, w + 2 * px, h + 2 * px, r + px);
  fill(cr, rgb8(8, 8, 9));
  rounded_rect(cr, x, y, w, h, r);
  if (lit) {
    radial_gradient(cr, cx, cy - h * 0.1, 0, p::ACCENT_HOT, std::max(w, h) * 0.7, p::ACCENT_GLOW);
  } else {
    radial_gradient(cr, cx, cy - h * 0.15, 0, rgb8(92, 42, 44), std::max(w, h) * 0.7, p::LAMP_OFF);
  }
  cairo_fill(cr);
  // The lens's gloss: a soft highlight on its upper half.
  rounded_rect(cr, x + w * 0.15, y + h * 0.1, w * 0.7, h * 0.4, r * 0.7);
  vertical_gradient(cr, y, rgb8(255, 255, 255, lit ? 0.45f : 0.18f), y + h * 0.5,
                    rgb8(255, 255, 255, 0.0f));
  cairo_fill(cr);
}

}  // namespace artwork
