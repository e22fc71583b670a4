// Drawing surface of the artwork generator: a pixmap with a cairo context scaled so that every
// drawing call speaks logical units, the embedded face through cairo's FreeType backend, and the
// few shape and text helpers every picture shares.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string_view>

#include "weftline_core/raster.hpp"

namespace artwork {

using weftline_core::Colour;
using weftline_core::rgb8;

struct FtLibraryRelease {
  void operator()(FT_Library l) const noexcept { FT_Done_FreeType(l); }
};
struct FontFaceRelease {
  void operator()(cairo_font_face_t* f) const noexcept { cairo_font_face_destroy(f); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryRelease>;
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceRelease>;

// Jost Medium from the embedded bytes, as a cairo font face.
class Font {
 public:
  Font();
  cairo_font_face_t* face() const noexcept { return face_.get(); }

 private:
  FtLibraryPtr library_;
  FontFacePtr face_;
};

enum class Align { Left, Centre, Right };

// A style of text: size in logical units, extra space between letters, colour.
struct TextStyle {
  double size = 7.0;
  Colour colour;
  double tracking = 0.0;
  bool caps = false;  // drawn in capitals
};

// One picture being drawn: logical size w x h at `scale` pixels per unit, pixel size rounded.
class Canvas {
 public:
  Canvas(const Font& font, double w, double h, double scale);

  cairo_t* cr() const noexcept { return cr_.get(); }
  double scale() const noexcept { return scale_; }
  double width() const noexcept { return w_; }
  double height() const noexcept { return h_; }
  weftline_core::Pixmap& pixmap() noexcept { return pixmap_; }

  // Text on a baseline; returns the drawn width.
  double text(std::string_view s, double x, double baseline, Align align, const TextStyle& style);
  double text_width(std::string_view s, const TextStyle& style);
  // The height of capitals above the baseline at this size.
  static double cap_height(double size) { return size * 0.7; }

  // One device pixel in logical units: for hairlines that stay crisp at every scale.
  double px() const noexcept { return 1.0 / scale_; }

 private:
  const Font& font_;
  weftline_core::Pixmap pixmap_;
  weftline_core::ContextPtr cr_;
  double w_;
  double h_;
  double scale_;
};

// ---- paths and paints ----
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void fill(cairo_t* cr, const Colour& c);
void stroke(cairo_t* cr, const Colour& c, double width);
// A vertical linear gradient from `top` at y0 to `bottom` at y1 as the source.
void vertical_gradient(cairo_t* cr, double y0, const Colour& top, double y1, const Colour& bottom);
// A radial gradient from `inner` at (cx, cy, r0) to `outer` at radius r1 as the source.
void radial_gradient(cairo_t* cr, double cx, double cy, double r0, const Colour& inner, double r1,
                     const Colour& outer);
Colour mix(const Colour& a, const Colour& b, double t);
Colour with_alpha(const Colour& c, double a);

// A dark window sunk into the panel: bevel outside (x, y, w, h), glass of `glass` colour inside.
void recessed_window(cairo_t* cr, double x, double y, double w, double h, double radius,
                     const Colour& glass, double px);

}  // namespace artwork
