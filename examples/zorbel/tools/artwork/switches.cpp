// Toggles, the push button, the matrix button and the effect tabs.
#include <cmath>
#include <numbers>

#include "palette.hpp"
#include "parts.hpp"
#include "sprites.hpp"

namespace artwork {
namespace {

constexpr double PI = std::numbers::pi;

// The chrome nut the lever comes out of.
void bezel(cairo_t* cr, double cx, double cy) {
  // A soft shadow, offset down and slightly right. Its gradient reaches zero at 6.8, just past the
  // 6.6 radius, so almost no edge shows.
  cairo_arc(cr, cx + 0.3, cy + 0.9, 6.6, 0, 2 * PI);
  radial_gradient(cr, cx + 0.3, cy + 0.9, 4.5, rgb8(0, 0, 0, 0.5f), 6.8, rgb8(0, 0, 0, 0.0f));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 5.9, 0, 2 * PI);
  vertical_gradient(cr, cy - 6, palette::METAL_LIGHT, cy + 6, palette::METAL_DARK);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 4.6, 0, 2 * PI);
  // Runs dark to light, the reverse of the outer ring, which makes the inner ring look sunken.
  vertical_gradient(cr, cy - 5, rgb8(60, 60, 66), cy + 5, rgb8(190, 190, 196));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 3.5, 0, 2 * PI);
  fill(cr, rgb8(12, 12, 13));
}

// A polished ball, lit from the upper left.
void ball(cairo_t* cr, double cx, double cy, double r) {
  // The dark disc is left visible as a 0.35 wide rim around the shaded ball.
  cairo_arc(cr, cx, cy, r, 0, 2 * PI);
  fill(cr, rgb8(30, 30, 33));
  cairo_arc(cr, cx, cy, r - 0.35, 0, 2 * PI);
  weftline_core::PatternPtr p{
      cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, 0, cx, cy, r)};
  cairo_pattern_add_color_stop_rgb(p.get(), 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p.get(), 0.35, 0.78, 0.78, 0.8);
  cairo_pattern_add_color_stop_rgb(p.get(), 1, 0.32, 0.32, 0.35);
  // cairo takes its own reference to the pattern, so p may release its one at the end of the
  // scope.
  cairo_set_source(cr, p.get());
  cairo_fill(cr);
}

// A lever from the nut to a tip at (cx, tip_y), shaded as a cylinder.
void lever(cairo_t* cr, double cx, double cy, double tip_y) {
  // -1 for a lever pointing up, +1 for one pointing down. The shadow ignores it, because the light
  // comes from the same side either way.
  const double dir = tip_y < cy ? -1.0 : 1.0;
  // Its shadow on the panel, cast down and to the right.
  cairo_move_to(cr, cx - 1.2 + 1.2, cy + 1.5);
  cairo_line_to(cr, cx - 1.9 + 1.6, tip_y + 2.2);
  cairo_line_to(cr, cx + 1.9 + 1.6, tip_y + 2.2);
  cairo_line_to(cr, cx + 1.2 + 1.2, cy + 1.5);
  cairo_close_path(cr);
  fill(cr, rgb8(0, 0, 0, 0.35f));
  cairo_move_to(cr, cx - 1.3, cy);
  // The lever widens from 2.6 at the nut to 3.8 at the tip and stops 0.5 short of tip_y, where the
  // ball drawn afterwards covers its end.
  cairo_line_to(cr, cx - 1.9, tip_y - dir * 0.5);
  cairo_line_to(cr, cx + 1.9, tip_y - dir * 0.5);
  cairo_line_to(cr, cx + 1.3, cy);
  cairo_close_path(cr);
  weftline_core::PatternPtr p{cairo_pattern_create_linear(cx - 1.9, 0, cx + 1.9, 0)};
  cairo_pattern_add_color_stop_rgb(p.get(), 0, 0.45, 0.45, 0.48);
  cairo_pattern_add_color_stop_rgb(p.get(), 0.35, 0.95, 0.95, 0.96);
  cairo_pattern_add_color_stop_rgb(p.get(), 1, 0.30, 0.30, 0.33);
  cairo_set_source(cr, p.get());
  cairo_fill(cr);
}

}  // namespace

// Draws nut, lever and ball in that order, each overlapping the one before. Any position other
// than 1 or 2 is drawn as down.
void draw_toggle(Canvas& c, int position) {
  cairo_t* cr = c.cr();
  const double cx = c.width() / 2;
  const double cy = c.height() / 2;
  bezel(cr, cx, cy);
  // Seen end on, the lever is hidden behind its ball. The radius is 3.3 instead of 2.7, as the tip
  // is nearer the viewer, and nearly fills the 3.5 hole.
  if (position == 1) {
    ball(cr, cx, cy, 3.3);
    return;
  }
  // The ball's centre is 4.2 from the canvas edge, which leaves 1.5 units beyond its 2.7 radius.
  const double tip = position == 2 ? 4.2 : c.height() - 4.2;
  lever(cr, cx, cy, tip);
  ball(cr, cx, tip, 2.7);
}

void draw_button(Canvas& c, bool on) {
  cairo_t* cr = c.cr();
  const double w = c.width();
  const double h = c.height();
  rounded_rect(cr, 0.3, 0.3, w - 0.6, h - 0.6, 2.2);
  // Dark at the top and light at the bottom, so the rim reads as a recess around the raised face.
  vertical_gradient(cr, 0, rgb8(8, 8, 9), h, rgb8(80, 80, 86));
  cairo_fill(cr);
  rounded_rect(cr, 1.1, 1.0, w - 2.2, h - 2.2, 1.8);
  vertical_gradient(cr, 0, palette::BUTTON_FACE_TOP, h, palette::CAP_DARK);
  cairo_fill(cr);
  lamp(cr, 3.0, 3.0, w - 6.0, h - 6.2, on, c.px());
}

void draw_matrix_button(Canvas& c, std::string_view label, bool lit) {
  cairo_t* cr = c.cr();
  const double w = c.width();
  const double h = c.height();
  button_face(cr, 0, 0, w, h, c.px());
  const double lamp_w = 5.0;
  lamp(cr, w - 6.0 - lamp_w, h / 2 - 2.6, lamp_w, 4.6, lit, c.px());
  TextStyle style = palette::legend();
  style.size = palette::BUTTON_SIZE;
  // Centres the label in the space left of the lamp, moved 1 unit right: for a width of 60 that is
  // (60 - 11) / 2 + 1 = 25.5.
  const double text_centre = (w - 6.0 - lamp_w) / 2 + 1.0;
  c.text(label, text_centre, h / 2 + Canvas::cap_height(style.size) / 2, Align::Centre, style);
}

void draw_tab(Canvas& c, std::string_view label, bool on, bool selected) {
  cairo_t* cr = c.cr();
  const double w = c.width();
  const double h = c.height();
  const double r = 3.0;
  // A tab: rounded on top, square below where it meets the page.
  auto tab_path = [&](double inset) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, inset, h);
    // cairo joins the arcs to the current point with straight lines, which form the left side and
    // the top edge.
    cairo_arc(cr, inset + r, inset + r, r, PI, 1.5 * PI);
    cairo_arc(cr, w - inset - r, inset + r, r, 1.5 * PI, 2 * PI);
    cairo_line_to(cr, w - inset, h);
    cairo_close_path(cr);
  };
  tab_path(0);
  fill(cr, rgb8(12, 12, 13));
  // The inset applies to the sides and top only, so a thin dark outline remains there while the
  // bottom stays open towards the page.
  tab_path(c.px());
  if (selected) {
    // Ends in the colour effect_area() gives the page's field, so the selected tab runs into its
    // page without a seam.
    vertical_gradient(cr, 0, rgb8(78, 78, 84), h, palette::AREA);
  } else {
    vertical_gradient(cr, 0, rgb8(40, 40, 44), h, rgb8(30, 30, 33));
  }
  cairo_fill(cr);
  if (selected) {
    // The accent along the top marks the page on show.
    cairo_rectangle(cr, r, c.px(), w - 2 * r, 1.2);
    fill(cr, palette::ACCENT_GLOW);
  }
  const double lamp_side = 4.4;
  lamp(cr, w - 6.0 - lamp_side, h / 2 - lamp_side / 2 + 0.4, lamp_side, lamp_side, on, c.px());
  TextStyle style = palette::title();
  style.colour = selected ? palette::TITLE : palette::POSITION;
  style.size = 7.0;
  style.tracking = 0.9;
  // Centred in the space left of the lamp, as on the matrix button: a width of 80 gives (80 -
  // 10.4) / 2 + 1 = 35.8.
  c.text(label, (w - lamp_side - 6.0) / 2 + 1.0, h / 2 + Canvas::cap_height(style.size) / 2 + 0.5,
         Align::Centre, style);
}

}  // namespace artwork
