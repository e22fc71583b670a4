// The faceplate's panel: plate, sections and their titles, the brand, the scope and meter windows,
// the preset field's well and the command buttons whose labels the code does not draw.
#include <array>
#include <cmath>

#include "faceplate_art.hpp"
#include "palette.hpp"
#include "parts.hpp"
#include "zorbel/faceplate.hpp"

namespace artwork {
namespace {

namespace p = palette;
using weftline_core::Rect;

// Logical units, as are all coordinates here. The rows are 6 units apart (250 to 256), and plate()
// engraves the line between them at the midpoint, 253.
constexpr double ROW1_TOP = 64.0;
constexpr double ROW1_BOTTOM = 250.0;
constexpr double ROW2_TOP = 256.0;
constexpr double ROW2_BOTTOM = 442.0;
constexpr double LEFT = 6.0;
constexpr double RIGHT = 836.0;
constexpr double BAND_H = 11.0;
constexpr double TOP_STRIP = 60.0;

// Neighbours in a row share an edge: "Effect" ends at 312, where "Filter" begins. section() draws
// one divider per shared edge and section_at() assigns the edge to the right-hand section, so keep
// x1 equal to the next x0.
constexpr std::array<Section, 10> SECTIONS{{
    {"Oscillators", LEFT, 114, ROW1_TOP, ROW1_BOTTOM},
    {"Effect", 114, 312, ROW1_TOP, ROW1_BOTTOM},
    {"Filter", 312, 438, ROW1_TOP, ROW1_BOTTOM},
    {"Envelope", 438, 548, ROW1_TOP, ROW1_BOTTOM},
    {"Vibrato", 548, 664, ROW1_TOP, ROW1_BOTTOM},
    {"Repeat", 664, 741, ROW1_TOP, ROW1_BOTTOM},
    {"Glide", 741, RIGHT, ROW1_TOP, ROW1_BOTTOM},
    {"Voices", LEFT, 338, ROW2_TOP, ROW2_BOTTOM},
    {"Effects", 338, 668, ROW2_TOP, ROW2_BOTTOM},
    {"Output", 668, RIGHT, ROW2_TOP, ROW2_BOTTOM},
}};

// Linear search by kind and name. A missing control throws instead of returning a fallback, so
// renaming one in the table stops the drawing rather than misplacing a picture. The reference
// points into the table itself.
const weftline_core::Control& control(std::string_view kind, std::string_view name) {
  for (const auto& c : zorbel::CONTROLS) {
    if (c.kind.name() == kind && c.name == name) return c;
  }
  throw std::logic_error("no control " + std::string(kind) + "." + std::string(name));
}

// An engraved line: a dark cut with a lit lower or right edge.
void engraved(cairo_t* cr, double x0, double y0, double x1, double y1, double px) {
  // Exact comparison works because callers pass the same value for both ends. Any line whose x
  // values differ is treated as horizontal.
  const bool vertical = x0 == x1;
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  stroke(cr, p::GROOVE, 1.0);
  // The dark cut is 1 unit wide, so its edge lies 0.5 from the centre. Adding half of px sets the
  // light line right against it: with px = 0.5 the offset is 0.75 and the line covers 0.5 to 1.0.
  cairo_move_to(cr, x0 + (vertical ? 0.5 + px / 2 : 0), y0 + (vertical ? 0 : 0.5 + px / 2));
  cairo_line_to(cr, x1 + (vertical ? 0.5 + px / 2 : 0), y1 + (vertical ? 0 : 0.5 + px / 2));
  stroke(cr, p::GROOVE_LIGHT, px);
}

// Covers the whole canvas, so it has to run before anything else on the panel.
void plate(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, c.width(), c.height());
  fill(cr, p::BACKDROP);
  rounded_rect(cr, 1.5, 1.5, c.width() - 3, c.height() - 3, 5);
  vertical_gradient(cr, 0, p::PANEL_TOP, c.height(), p::PANEL_BOTTOM);
  cairo_fill(cr);
  // The brushed top edge of the plate catches the light.
  rounded_rect(cr, 1.5 + c.px() / 2, 1.5 + c.px() / 2, c.width() - 3 - c.px(),
               c.height() - 3 - c.px(), 5);
  vertical_gradient(cr, 0, rgb8(255, 255, 255, 0.22f), 40, rgb8(255, 255, 255, 0.04f));
  cairo_set_line_width(cr, c.px());
  cairo_stroke(cr);
  // The top strip carries the name, the program and the scope.
  cairo_rectangle(cr, 1.5, 1.5, c.width() - 3, TOP_STRIP - 1.5);
  // A translucent black tint, not a solid colour, so the panel gradient still shows through the
  // strip.
  fill(cr, rgb8(0, 0, 0, 0.16f));
  engraved(cr, LEFT, TOP_STRIP, RIGHT, TOP_STRIP, c.px());
  engraved(cr, LEFT, (ROW1_BOTTOM + ROW2_TOP) / 2, RIGHT, (ROW1_BOTTOM + ROW2_TOP) / 2, c.px());
}

void section(Canvas& c, const Section& s) {
  cairo_t* cr = c.cr();
  const double x0 = s.x0 + 3;
  // The band stops 3 units short of each section edge, clear of the dividers: "Effect", 114 to
  // 312, gets a band from 117 that is 192 wide.
  const double w = s.x1 - s.x0 - 6;
  rounded_rect(cr, x0, s.top, w, BAND_H, 2);
  fill(cr, p::HEADER);
  // The accent fills the last 1.2 units of the band. The title below is raised by 0.6, half of
  // that, which centres its capitals in the part above the accent.
  rounded_rect(cr, x0, s.top + BAND_H - 1.2, w, 1.2, 0.6);
  fill(cr, p::ACCENT);
  c.text(s.title, s.x0 + (s.x1 - s.x0) / 2,
         s.top + BAND_H / 2 + Canvas::cap_height(p::TITLE_SIZE) / 2 - 0.6, Align::Centre,
         p::title());
  // The leftmost section of each row has no neighbour on its left, so it gets no divider.
  if (s.x0 > LEFT) engraved(cr, s.x0, s.top + 2, s.x0, s.bottom - 4, c.px());
}

void brand(Canvas& c) {
  const TextStyle product{19.0, p::TITLE, 0.2, false};
  c.text("Poly-Zorbel", 15, 33, Align::Left, product);
  const TextStyle maker{6.8, p::POSITION, 1.9, true};
  // The square spans y 42 to 47, so its foot is level with the y given for the maker's name beside
  // it.
  cairo_rectangle(c.cr(), 15.5, 42, 5, 5);
  fill(c.cr(), p::ACCENT_GLOW);
  c.text("Ostrel Labs", 25, 47, Align::Left, maker);
  const TextStyle kind{6.2, p::TICK, 1.3, true};
  c.text("Polyphonic", 801, 28, Align::Centre, kind);
  c.text("Synthesizer", 801, 38, Align::Centre, kind);
}

void scope_window(Canvas& c) {
  const Rect r = control("scope", "output").rect;
  cairo_t* cr = c.cr();
  recessed_window(cr, r.x, r.y, r.w, r.h, 2.5, p::SCREEN, c.px());
  // A faint graticule: ten divisions across, four down; the code draws the zero line.
  for (int i = 1; i < 10; ++i) {
    const double x = r.x + r.w * i / 10.0;
    cairo_move_to(cr, x, r.y + 1);
    cairo_line_to(cr, x, r.y + r.h - 1);
  }
  for (int i = 1; i < 4; ++i) {
    // i = 2 is the middle of the window, where the zero line goes.
    if (i == 2) continue;
    const double y = r.y + r.h * i / 4.0;
    cairo_move_to(cr, r.x + 1, y);
    cairo_line_to(cr, r.x + r.w - 1, y);
  }
  // All the lines form one path stroked once. Stroking them singly would blend the translucent
  // colour twice at each crossing and leave brighter dots.
  stroke(cr, p::GRATICULE, c.px());
}

void meter_window(Canvas& c, const Rect& r) {
  recessed_window(c.cr(), r.x, r.y, r.w, r.h, 1.0, p::SCREEN, c.px());
}

// A command button's face with its label; the code only washes it on hover and press.
void command(Canvas& c, std::string_view name, std::string_view label) {
  // The rectangle comes from the control table, so the drawn face moves with its control when the
  // layout changes.
  const Rect r = control("action", name).rect;
  button_face(c.cr(), r.x, r.y, r.w, r.h, c.px());
  TextStyle style = p::legend();
  style.size = r.h < 16 ? 6.8 : p::BUTTON_SIZE;
  c.text(label, r.x + r.w / 2, r.y + r.h / 2 + Canvas::cap_height(style.size) / 2 - 0.3,
         Align::Centre, style);
}

void effect_area(Canvas& c) {
  const Rect r = zorbel::PAGE_GROUPS[0].rect;
  cairo_t* cr = c.cr();
  // Starts 1 unit higher than the page rectangle and is 1 unit taller, so the bottom edge stays
  // where it was.
  rounded_rect(cr, r.x, r.y - 1, r.w, r.h + 1, 3);
  fill(cr, p::AREA);
  // Inset by half the line width, which keeps the whole stroke inside the filled area.
  rounded_rect(cr, r.x + c.px() / 2, r.y - 1 + c.px() / 2, r.w - c.px(), r.h + 1 - c.px(), 3);
  stroke(cr, rgb8(0, 0, 0, 0.5f), c.px());
}

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const Section> sections() { return SECTIONS; }

// Left and top edges belong to a section, right and bottom edges do not: x = 312, y = 100 is in
// "Filter" only. Points in the gap between the rows, such as y = 253, or outside every section
// give null.
const Section* section_at(double x, double y) {
  for (const auto& s : SECTIONS) {
    if (x >= s.x0 && x < s.x1 && y >= s.top && y < s.bottom) return &s;
  }
  return nullptr;
}

// Paints back to front: plate, section bands, then the windows and buttons on top. Every control
// named here must exist in the table, or control() throws.
void draw_panel(Canvas& c) {
  plate(c);
  for (const auto& s : SECTIONS) section(c, s);
  brand(c);
  scope_window(c);
  const Rect preset = control("preset", "program").rect;
  recessed_window(c.cr(), preset.x, preset.y, preset.w, preset.h, 3, p::FIELD, c.px());
  command(c, "save", "Save");
  command(c, "saveas", "Save as\u2026");
  command(c, "rand", "Rand");
  command(c, "reset", "Init");
  command(c, "headroom", "Level");
  meter_window(c, control("meter", "level").rect);
  meter_window(c, control("meter", "fx_in").rect);
  effect_area(c);
}

void draw_faceplate(Canvas& c, std::optional<uint16_t> fx_page) {
  draw_panel(c);
  draw_legends(c, fx_page);
}

}  // namespace artwork
