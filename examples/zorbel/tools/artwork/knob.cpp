// The knob: a fluted black cap with a satin top under a fixed light, and its pointer layer.
//
// The skirt has fourteen flutes, two per seventh of a turn, so turning the cap by the period maps
// it onto itself: the widget only ever needs rotations within one period. Highlights are computed
// from each flute's angle against a light that stays put, which is what makes the turn look real.
#include <cmath>
#include <numbers>

#include "palette.hpp"
#include "sprites.hpp"

namespace artwork {
namespace {

constexpr double PI = std::numbers::pi;
constexpr int FLUTES = 14;
constexpr double SKIRT_R = 12.3;  // outer radius of the flutes
constexpr double FLUTE_DEPTH = 0.9;
constexpr double TOP_R = 8.4;         // the satin top face
constexpr double LIGHT = -PI * 0.75;  // light from the upper left (screen angle, y down)

void drop_shadow(cairo_t* cr, double cx, double cy) {
  radial_gradient(cr, cx + 0.4, cy + 1.3, SKIRT_R - 2.0, rgb8(0, 0, 0, 0.55f), SKIRT_R + 2.0,
                  rgb8(0, 0, 0, 0.0f));
  cairo_arc(cr, cx + 0.4, cy + 1.3, SKIRT_R + 2.0, 0, 2 * PI);
  cairo_fill(cr);
}

// The fluted outline, turned by `turn` radians clockwise.
void skirt_path(cairo_t* cr, double cx, double cy, double turn) {
  constexpr int STEPS = 280;
  for (int i = 0; i <= STEPS; ++i) {
    const double t = 2 * PI * i / STEPS;
    // Flat ridges, rounded valleys: a raised cosine pushed towards its top.
    const double wave = 0.5 + 0.5 * std::cos(FLUTES * (t - turn));
    const double r = SKIRT_R - FLUTE_DEPTH * (1.0 - std::pow(wave, 0.45));
    const double x = cx + r * std::sin(t);
    const double y = cy - r * std::cos(t);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

void draw_cap(Canvas& c, double turn) {
  cairo_t* cr = c.cr();
  const double cx = c.width() / 2;
  const double cy = c.height() / 2;
  drop_shadow(cr, cx, cy);

  skirt_path(cr, cx, cy, turn);
  vertical_gradient(cr, cy - SKIRT_R, rgb8(54, 54, 60), cy + SKIRT_R, rgb8(14, 14, 16));
  cairo_fill(cr);

  // Each flute's ridge catches the fixed light according to where it faces.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < FLUTES; ++k) {
    const double a = turn + 2 * PI * k / FLUTES;  // clockwise from up
    const double screen = a - PI / 2;             // the same direction as a screen angle
    const double facing = std::cos(screen - LIGHT);
    const double sx = std::sin(a);
    const double sy = -std::cos(a);
    cairo_move_to(cr, cx + sx * (TOP_R + 0.9), cy + sy * (TOP_R + 0.9));
    cairo_line_to(cr, cx + sx * (SKIRT_R - 0.5), cy + sy * (SKIRT_R - 0.5));
    if (facing > 0) {
      stroke(cr, rgb8(255, 255, 255, static_cast<float>(0.06 + 0.30 * facing)), 0.9);
    } else {
      stroke(cr, rgb8(0, 0, 0, static_cast<float>(0.25 - 0.25 * facing)), 0.9);
    }
  }

  // The top face: a step down from the skirt, then a satin disc lit from the upper left.
  cairo_arc(cr, cx, cy, TOP_R + 0.8, 0, 2 * PI);
  vertical_gradient(cr, cy - TOP_R, rgb8(10, 10, 11), cy + TOP_R, rgb8(70, 70, 76));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, TOP_R, 0, 2 * PI);
  radial_gradient(cr, cx - 2.6, cy - 3.2, 0.5, rgb8(76, 76, 82), TOP_R * 1.7, rgb8(22, 22, 25));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, TOP_R - 0.35, 0, 2 * PI);
  vertical_gradient(cr, cy - TOP_R, rgb8(255, 255, 255, 0.22f), cy, rgb8(255, 255, 255, 0.0f));
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

void draw_pointer(Canvas& c) {
  cairo_t* cr = c.cr();
  const double cx = c.width() / 2;
  const double cy = c.height() / 2;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A dark keyline keeps the white line readable over the lit part of the cap.
  cairo_move_to(cr, cx, cy - 2.6);
  cairo_line_to(cr, cx, cy - TOP_R + 0.9);
  stroke(cr, rgb8(0, 0, 0, 0.55f), 2.6);
  cairo_move_to(cr, cx, cy - 2.6);
  cairo_line_to(cr, cx, cy - TOP_R + 0.9);
  stroke(cr, palette::POINTER, 1.5);
  // The accent marks the skirt where the pointer meets it.
  cairo_move_to(cr, cx, cy - TOP_R - 1.2);
  cairo_line_to(cr, cx, cy - SKIRT_R + 0.8);
  stroke(cr, palette::ACCENT_GLOW, 1.3);
}

}  // namespace

void draw_knob(Canvas& c, std::size_t frame, std::size_t count, double period_degrees) {
  if (frame == 0) {
    draw_pointer(c);
    return;
  }
  const double turn =
      static_cast<double>(frame - 1) / static_cast<double>(count - 1) * period_degrees * PI / 180.0;
  draw_cap(c, turn);
}

}  // namespace artwork
