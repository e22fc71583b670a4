// Every control's legend, taken from the parameter table: names, the choice labels beside each
// position of selectors and toggles, tick marks around knobs and beside faders, meter scales.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "faceplate_art.hpp"
#include "palette.hpp"
#include "zorbel/bindings.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"
#include "zorbel/skins.hpp"

namespace artwork {
namespace {

namespace p = palette;
using weftline_core::Control;
using weftline_core::Rect;
using Tag = weftline_core::ControlKind::Tag;

constexpr double PI = std::numbers::pi;

// The level meter's scale: its zone thresholds and its floor.
constexpr std::array<int, 4> METER_MARKS_DB{0, -6, -18, -48};

// Where a selector's position labels go.
enum class Side { Left, Right, Alternate };

Side selector_side(std::string_view name) {
  if (name == "scale" || name == "select") return Side::Left;
  if (name == "width") return Side::Alternate;
  return Side::Right;
}

// Position labels wider than this are set on two lines: the select switch shares its strip of
// panel with the wave switch's labels.
double selector_label_room(std::string_view name) { return name == "select" ? 26.0 : 1e9; }

// Knobs named above rather than below: something else sits under them.
bool knob_named_above(std::string_view name) { return name == "gain"; }

// The first parameter a control shows, as its binding names it.
const weftline_model::ParamSpec& spec_of(std::size_t control) {
  static const auto bindings = zorbel::controls();
  return zorbel::PARAMS.at(bindings.at(control)->params().front());
}

// Where the meter draws the edge between two segments at `db`: the middle of their gap.
double meter_mark_y(const Rect& r, double db) {
  const weftline_core::MeterStyle style = zorbel::meter_style();
  const double segments = std::max<uint16_t>(style.segments, 1);
  const double g = (r.h - (segments - 1) * style.gap) / segments;
  const double i = std::round((db - style.floor_db) / (style.top_db - style.floor_db) * segments);
  if (i <= 0) return r.y + r.h;
  if (i >= segments) return r.y;
  return r.y + r.h - i * g - (i - 0.5) * style.gap;
}

// A parameter's name inside a titled area, without the title's word: "Vibrato Speed" in the
// vibrato section reads "Speed", "Delay Vibrato" reads "Delay". An effect's on switch ("Delay On")
// is named by the effect alone, with its Off and On beside it.
std::string short_name(std::string_view name, std::string_view word) {
  const std::string prefix = std::string(word) + " ";
  const std::string suffix = " " + std::string(word);
  std::string out(name);
  if (!word.empty() && name.starts_with(prefix)) out = name.substr(prefix.size());
  if (!word.empty() && name.ends_with(suffix)) out = name.substr(0, name.size() - suffix.size());
  return out == "On" ? std::string(word) : out;
}

std::string legend_of(const Control& c, std::string_view area_word) {
  const auto* section = section_at(c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2);
  const std::string_view word = !area_word.empty()   ? area_word
                                : section != nullptr ? section->title
                                                     : std::string_view{};
  return short_name(spec_of(c.id.value).name, word);
}

double centre_x(const Rect& r) { return r.x + r.w / 2; }

void tick(cairo_t* cr, double x0, double y0, double x1, double y1, const Colour& colour,
          double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  stroke(cr, colour, width);
}

// The cap's centre at a normalised value, as the fader widget places it.
double cap_centre_y(const Rect& r, double v) {
  const double m = std::min(0.6 * r.w, 0.25 * r.h);
  return r.y + m / 2 + (1.0 - v) * std::max(1.0, r.h - m);
}

void knob(Canvas& c, const Control& ctl, const std::string& name) {
  cairo_t* cr = c.cr();
  const Rect& r = ctl.rect;
  const double cx = centre_x(r);
  const double cy = r.y + r.h / 2;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  constexpr int TICKS = 11;
  for (int i = 0; i < TICKS; ++i) {
    const double deg = -zorbel::KNOB_SWEEP / 2 + zorbel::KNOB_SWEEP * i / (TICKS - 1);
    const double a = deg * PI / 180.0;
    const bool major = i == 0 || i == TICKS / 2 || i == TICKS - 1;
    const double r0 = major ? 15.7 : 16.2;
    const double r1 = major ? 18.6 : 17.9;
    tick(cr, cx + r0 * std::sin(a), cy - r0 * std::cos(a), cx + r1 * std::sin(a),
         cy - r1 * std::cos(a), major ? p::TICK_MAJOR : p::TICK, major ? 1.0 : 0.8);
  }
  const double baseline = knob_named_above(ctl.name) ? r.y - 6.0 : r.y + r.h + 10.6;
  c.text(name, cx, baseline, Align::Centre, p::legend());
}

void fader(Canvas& c, const Control& ctl, const std::string& name) {
  cairo_t* cr = c.cr();
  const Rect& r = ctl.rect;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  constexpr int TICKS = 11;
  for (int i = 0; i < TICKS; ++i) {
    const double y = cap_centre_y(r, static_cast<double>(i) / (TICKS - 1));
    const bool major = i % 5 == 0;
    const double len = major ? 4.2 : 2.8;
    const Colour& colour = major ? p::TICK_MAJOR : p::TICK;
    tick(cr, r.x - 1.2 - len, y, r.x - 1.2, y, colour, major ? 0.9 : 0.75);
    tick(cr, r.x + r.w + 1.2, y, r.x + r.w + 1.2 + len, y, colour, major ? 0.9 : 0.75);
  }
  c.text(name, centre_x(r), r.y - 5.0, Align::Centre, p::legend());
}

void selector(Canvas& c, const Control& ctl, const std::string& name) {
  cairo_t* cr = c.cr();
  const Rect& r = ctl.rect;
  const auto labels = spec_of(ctl.id.value).labels();
  const Side side = selector_side(ctl.name);
  const double cap = Canvas::cap_height(p::POSITION_SIZE);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double y = cap_centre_y(r, static_cast<double>(i) / double(labels.size() - 1));
    const bool left = side == Side::Left || (side == Side::Alternate && i % 2 == 0);
    const double x = left ? r.x - 5.0 : r.x + r.w + 5.0;
    const Align align = left ? Align::Right : Align::Left;
    if (left) {
      tick(cr, r.x - 3.6, y, r.x - 0.8, y, p::TICK_MAJOR, 0.9);
    } else {
      tick(cr, r.x + r.w + 0.8, y, r.x + r.w + 3.6, y, p::TICK_MAJOR, 0.9);
    }
    const std::string_view label = labels[i];
    const auto space = label.rfind(' ');
    if (c.text_width(label, p::position()) > selector_label_room(ctl.name) &&
        space != std::string_view::npos) {
      const double lead = p::POSITION_SIZE * 1.05;
      c.text(label.substr(0, space), x, y + cap / 2 - lead / 2, align, p::position());
      c.text(label.substr(space + 1), x, y + cap / 2 + lead / 2, align, p::position());
    } else {
      c.text(label, x, y + cap / 2, align, p::position());
    }
  }
  c.text(name, centre_x(r), r.y - 5.0, Align::Centre, p::legend());
}

void toggle(Canvas& c, const Control& ctl, const std::string& name) {
  const Rect& r = ctl.rect;
  const auto labels = spec_of(ctl.id.value).labels();
  const double cap = Canvas::cap_height(p::POSITION_SIZE);
  // Up is the last label, down the first; a three-way toggle's middle label sits between.
  const double x = r.x + r.w + 1.0;
  const double up = r.y + 4.6 + cap / 2;
  const double down = r.y + r.h - 4.6 + cap / 2;
  c.text(labels.back(), x, up, Align::Left, p::position());
  c.text(labels.front(), x, down, Align::Left, p::position());
  if (labels.size() == 3) c.text(labels[1], x, r.y + r.h / 2 + cap / 2, Align::Left, p::position());
  c.text(name, centre_x(r), r.y - 4.2, Align::Centre, p::legend());
}

void meter(Canvas& c, const Control& ctl) {
  const Rect& r = ctl.rect;
  const double cap = Canvas::cap_height(p::POSITION_SIZE);
  if (ctl.name == "level") {
    for (int db : METER_MARKS_DB) {
      const double y = meter_mark_y(r, db);
      tick(c.cr(), r.x - 4.6, y, r.x - 2.4, y, p::TICK_MAJOR, 0.8);
      const std::string text = db == 0 ? "0" : "\u2212" + std::to_string(-db);
      c.text(text, r.x - 5.8, std::clamp(y + cap / 2, double(r.y) + cap, double(r.y + r.h)),
             Align::Right, p::position());
    }
  } else {
    c.text("FX In", centre_x(r), r.y + r.h + 10.0, Align::Centre, p::legend());
  }
  const double column = (r.w - 1) / 2;
  c.text("L", r.x + column / 2, r.y - 4.0, Align::Centre, p::position());
  c.text("R", r.x + r.w - column / 2, r.y - 4.0, Align::Centre, p::position());
}

}  // namespace

std::string_view fx_page_title(uint16_t page) {
  for (const auto& ctl : zorbel::CONTROLS) {
    if (ctl.kind.tag == Tag::Tab && ctl.kind.slot == page) {
      const std::string_view name = spec_of(ctl.id.value).name;
      return name.ends_with(" On") ? name.substr(0, name.size() - 3) : name;
    }
  }
  throw std::logic_error("no tab for effect page " + std::to_string(page));
}

void draw_legends(Canvas& c, std::optional<uint16_t> fx_page) {
  for (const auto& ctl : zorbel::CONTROLS) {
    std::string_view area_word;
    if (ctl.page) {
      if (!fx_page || ctl.page->page != *fx_page) continue;
      area_word = fx_page_title(ctl.page->page);
    }
    switch (ctl.kind.tag) {
      case Tag::Knob:
        knob(c, ctl, legend_of(ctl, area_word));
        break;
      case Tag::Fader:
        fader(c, ctl, legend_of(ctl, area_word));
        break;
      case Tag::Selector:
        selector(c, ctl, legend_of(ctl, area_word));
        break;
      case Tag::Toggle:
        toggle(c, ctl, legend_of(ctl, area_word));
        break;
      case Tag::Button:
        if (ctl.name == "sync") {
          c.text(legend_of(ctl, area_word), centre_x(ctl.rect), ctl.rect.y - 4.2, Align::Centre,
                 p::legend());
        }
        break;
      case Tag::Meter:
        meter(c, ctl);
        break;
      default:
        break;
    }
  }
}

}  // namespace artwork
