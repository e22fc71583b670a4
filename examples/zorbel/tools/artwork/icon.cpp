// The application icon: the knob with its pointer turned up the scale, the accent lit up to it, on
// a rounded piece of the panel. Drawn from the same parts and palette as the editor's pictures.
#include "icon.hpp"

#include <numbers>

#include "palette.hpp"
#include "sprites.hpp"
#include "zorbel/skins.hpp"

namespace artwork {
namespace {

constexpr double PI = std::numbers::pi;
// Angles clockwise from straight up: the scale runs from 7:30 to 4:30, the pointer stands at 1:30.
constexpr double SCALE_FROM = -0.75 * PI;
constexpr double SCALE_TO = 0.75 * PI;
constexpr double POINTER = 0.25 * PI;
constexpr double SCALE_R = 15.4;  // just outside the knob's shadow
constexpr double CORNER_R = 6.0;

// An arc of the scale between two angles clockwise from up.
void scale_arc(cairo_t* cr, double cx, double cy, double from, double to) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, SCALE_R, from - PI / 2, to - PI / 2);
}

}  // namespace

void draw_icon(Canvas& c) {
  cairo_t* cr = c.cr();
  const double cx = c.width() / 2;
  const double cy = c.height() / 2;

  rounded_rect(cr, 0.5, 0.5, c.width() - 1.0, c.height() - 1.0, CORNER_R);
  vertical_gradient(cr, 0.0, palette::PANEL_TOP, c.height(), palette::PANEL_BOTTOM);
  cairo_fill_preserve(cr);
  stroke(cr, palette::BACKDROP, 1.0);

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  scale_arc(cr, cx, cy, SCALE_FROM, SCALE_TO);
  stroke(cr, palette::GROOVE, 2.2);
  scale_arc(cr, cx, cy, SCALE_FROM, POINTER);
  stroke(cr, palette::ACCENT_GLOW, 1.6);

  draw_knob(c, 1, zorbel::KNOB_FRAME_COUNT, zorbel::KNOB_PERIOD);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, POINTER);
  cairo_translate(cr, -cx, -cy);
  draw_knob(c, 0, zorbel::KNOB_FRAME_COUNT, zorbel::KNOB_PERIOD);
  cairo_restore(cr);
}

}  // namespace artwork
