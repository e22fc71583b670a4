// Drawing surface, embedded face and shared shapes of the artwork generator.
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "weftline_core/utf8.hpp"
#include "weftline_text/jost_medium.hpp"

namespace artwork {
namespace {

// Matches cairo's destroy callback, which passes user data as void*. It runs once cairo lets go of
// the face it was attached to.
void release_ft_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// Cairo matches user data by the key's address, so the contents don't matter but the object must
// have static lifetime.
const cairo_user_data_key_t FT_FACE_KEY{};

// Changes only ASCII letters. Bytes of multi-byte UTF-8 characters lie above 'z' or below 'a', so
// "é" passes through unchanged and the text stays valid.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

Font::Font() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType did not start");
  library_.reset(lib);
  const auto bytes = weftline_text::JOST_MEDIUM;
  FT_Face ft = nullptr;
  // FreeType reads from this buffer without copying it, so the bytes must outlive the face.
  if (FT_New_Memory_Face(library_.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                         &ft) != 0) {
    throw std::runtime_error("the embedded face is not a font FreeType can read");
  }
  face_.reset(cairo_ft_font_face_create_for_ft_face(ft, 0));
  // cairo may keep the face past our reference; it releases the FreeType face when it is done.
  if (cairo_font_face_set_user_data(face_.get(), &FT_FACE_KEY, ft, release_ft_face) !=
      CAIRO_STATUS_SUCCESS) {
    // The callback was not attached, so the FreeType face has to be released here. An error face
    // from the create call also ends up on this path.
    FT_Done_Face(ft);
    throw std::runtime_error("cairo could not adopt the face");
  }
}

// Pixel sizes round to nearest with a minimum of 1: 10.3 units at scale 1.5 is 15.45, so 15
// pixels, while width() still reports 10.3. The font is held by reference and must outlive the
// canvas.
Canvas::Canvas(const Font& font, double w, double h, double scale)
    : font_(font),
      pixmap_(static_cast<int32_t>(std::max(1L, std::lround(w * scale))),
              static_cast<int32_t>(std::max(1L, std::lround(h * scale)))),
      cr_(pixmap_.context()),
      w_(w),
      h_(h),
      scale_(scale) {
  cairo_scale(cr_.get(), scale, scale);
  cairo_set_font_face(cr_.get(), font_.face());
  cairo_font_options_t* options = cairo_font_options_create();
  // Light hinting keeps small legends crisp; unhinted metrics keep every scale laid out alike.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr_.get(), options);
  // Cairo copied the options into the context, so ours can go.
  cairo_font_options_destroy(options);
}

// Measures the advance, not the inked box, and leaves the context's font size set to the style's.
double Canvas::text_width(std::string_view s, const TextStyle& style) {
  const std::string str = style.caps ? upper(s) : std::string(s);
  cairo_set_font_size(cr_.get(), style.size);
  cairo_text_extents_t e;
  cairo_text_extents(cr_.get(), str.c_str(), &e);
  std::size_t chars = 0;
  // Counts characters rather than bytes, relying on decode_utf8 to advance i: "−6" is four bytes
  // but two characters.
  for (std::size_t i = 0; i < str.size(); ++chars) weftline_core::decode_utf8(str, i);
  // Tracking goes between letters only, so three letters at 0.5 add 1.0. The test keeps an empty
  // string from wrapping the unsigned count.
  return e.x_advance + style.tracking * static_cast<double>(chars > 0 ? chars - 1 : 0);
}

double Canvas::text(std::string_view s, double x, double baseline, Align align,
                    const TextStyle& style) {
  const std::string str = style.caps ? upper(s) : std::string(s);
  // Takes the original text because text_width applies the capitals itself. Centred text 20 wide
  // at x 50 starts at 40.
  const double width = text_width(s, style);
  double pen = x;
  if (align == Align::Centre) pen -= width / 2;
  if (align == Align::Right) pen -= width;
  cairo_t* cr = cr_.get();
  cairo_set_font_size(cr, style.size);
  weftline_core::set_colour(cr, style.colour);
  if (style.tracking == 0.0) {
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, str.c_str());
    return width;
  }
  // Draws one character at a time to insert the tracking. The step after the last one only moves
  // the pen, so the returned width still holds.
  for (std::size_t i = 0; i < str.size();) {
    const std::size_t start = i;
    weftline_core::decode_utf8(str, i);
    const std::string one = str.substr(start, i - start);
    cairo_text_extents_t e;
    cairo_text_extents(cr, one.c_str(), &e);
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, one.c_str());
    pen += e.x_advance + style.tracking;
  }
  return width;
}

// Leaves a path for the caller to fill or stroke. The radius is capped at half the shorter side:
// 20 by 6 with radius 5 gets 3, a pill. Neither side may be negative, as clamp needs ordered
// bounds.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  constexpr double PI = 3.14159265358979323846;
  // Stops cairo from joining an earlier current point to the first arc. Each later arc adds the
  // straight side leading to it.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

// Filling consumes the path, so a shape painted twice must be built again.
void fill(cairo_t* cr, const Colour& c) {
  weftline_core::set_colour(cr, c);
  cairo_fill(cr);
}

void stroke(cairo_t* cr, const Colour& c, double width) {
  weftline_core::set_colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Only sets the source; the caller still paints. The context keeps its own reference to the
// pattern, and the end colours continue beyond y0 and y1.
void vertical_gradient(cairo_t* cr, double y0, const Colour& top, double y1, const Colour& bottom) {
  weftline_core::PatternPtr p{cairo_pattern_create_linear(0, y0, 0, y1)};
  cairo_pattern_add_color_stop_rgba(p.get(), 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p.get(), 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p.get());
}

void radial_gradient(cairo_t* cr, double cx, double cy, double r0, const Colour& inner, double r1,
                     const Colour& outer) {
  weftline_core::PatternPtr p{cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1)};
  cairo_pattern_add_color_stop_rgba(p.get(), 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p.get(), 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(cr, p.get());
}

// Blends all four channels, alpha included, without clamping t: 0.2 to 0.6 at 0.25 gives 0.3.
Colour mix(const Colour& a, const Colour& b, double t) {
  const auto f = static_cast<float>(t);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
          a.a + (b.a - a.a) * f};
}

// Replaces the alpha rather than multiplying it.
Colour with_alpha(const Colour& c, double a) { return {c.r, c.g, c.b, static_cast<float>(a)}; }

void recessed_window(cairo_t* cr, double x, double y, double w, double h, double radius,
                     const Colour& glass, double px) {
  // The bezel: a dark rim that catches light on its lower edge, as if cut into the panel.
  const double b = 2.0;
  // Each layer covers the middle of the one before, so the order matters. Growing the radius by
  // the bezel width keeps the corners concentric with the glass.
  rounded_rect(cr, x - b, y - b, w + 2 * b, h + 2 * b, radius + b);
  vertical_gradient(cr, y - b, rgb8(8, 8, 9), y + h + b, rgb8(74, 74, 80));
  cairo_fill(cr);
  // Inset by px, one device pixel, so a thin rim of the first gradient stays visible.
  rounded_rect(cr, x - b + px, y - b + px, w + 2 * b - 2 * px, h + 2 * b - 2 * px, radius + b);
  vertical_gradient(cr, y - b, rgb8(12, 12, 13), y + h + b, rgb8(30, 30, 33));
  cairo_fill(cr);
  rounded_rect(cr, x, y, w, h, radius);
  fill(cr, glass);
  // Inner shadow along the top edge: the glass sits below the panel surface.
  rounded_rect(cr, x, y, w, h, radius);
  // A clip can only shrink, so restoring the saved state is what lifts it again.
  cairo_save(cr);
  cairo_clip(cr);
  // The shadow fades over a third of the height, at most 6 units: 4 for a window 12 high, 6 for
  // one 30 high. Below that the paint is transparent and leaves the glass unchanged.
  vertical_gradient(cr, y, rgb8(0, 0, 0, 0.55f), y + std::min(6.0, h / 3), rgb8(0, 0, 0, 0.0f));
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace artwork
