// Pixmaps, colours and transforms: what every drawing operation of the editor works on.
//
// A pixmap is cairo's premultiplied ARGB32 image surface: one native-endian 32-bit word per pixel,
// alpha in the top byte, rows without padding. The presenter's 0RGB word is a pixel with its alpha
// cleared.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

namespace weftline_core {

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* p) const noexcept { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternRelease>;

// Red, green, blue, alpha in 0..1, not premultiplied.
struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  bool operator==(const Colour&) const = default;
};

// From 8-bit channels and an alpha in 0..1: rgb8(255, 154, 46) is the accent.
constexpr Colour rgb8(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, a};
}

// Pixel word helpers over cairo's layout.
constexpr uint32_t pixel_alpha(uint32_t p) { return p >> 24; }
constexpr uint32_t pixel_red(uint32_t p) { return (p >> 16) & 0xff; }
constexpr uint32_t pixel_green(uint32_t p) { return (p >> 8) & 0xff; }
constexpr uint32_t pixel_blue(uint32_t p) { return p & 0xff; }
constexpr uint32_t pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// An affine map in cairo's order: x' = xx x + xy y + x0, y' = yx x + yy y + y0.
struct Transform {
  double xx = 1.0;
  double yx = 0.0;
  double xy = 0.0;
  double yy = 1.0;
  double x0 = 0.0;
  double y0 = 0.0;

  static Transform identity() { return {}; }
  static Transform translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform scale(double s) { return scale(s, s); }
  // Clockwise on screen (y down) by `degrees` about (cx, cy).
  static Transform rotate_about(double degrees, double cx, double cy);

  // This map applied first, then `outer`.
  Transform then(const Transform& outer) const;
  // `inner` applied first, then this map: the map a nested drawing step sees.
  Transform pre(const Transform& inner) const { return inner.then(*this); }

  // The length of the first column: the device scale of a uniform map.
  double device_scale() const;
  cairo_matrix_t matrix() const { return {xx, yx, xy, yy, x0, y0}; }
  bool operator==(const Transform&) const = default;
};

class Pixmap {
 public:
  Pixmap() = default;
  // A transparent w x h pixmap; w and h must be positive and at most 32767 (cairo's limit).
  Pixmap(int32_t width, int32_t height);
  // Takes an ARGB32 image surface (converted to ARGB32 first when it is another format).
  static Pixmap adopt(SurfacePtr surface);

  int32_t width() const noexcept { return width_; }
  int32_t height() const noexcept { return height_; }
  bool empty() const noexcept { return !surface_; }

  // Direct pixel access, width() words per row. Writers call mark_dirty() afterwards.
  std::span<uint32_t> pixels() noexcept;
  std::span<const uint32_t> pixels() const noexcept;
  std::span<uint32_t> row(int32_t y) noexcept { return pixels().subspan(std::size_t(y) * width_, width_); }
  std::span<const uint32_t> row(int32_t y) const noexcept {
    return pixels().subspan(std::size_t(y) * width_, width_);
  }
  uint32_t at(int32_t x, int32_t y) const noexcept { return row(y)[x]; }
  void mark_dirty() noexcept;

  cairo_surface_t* surface() const noexcept { return surface_.get(); }
  // A drawing context on this pixmap: anti-aliased, source-over, identity transform.
  ContextPtr context();

  // Replaces the size (contents undefined afterwards, transparent when it grew).
  void resize(int32_t width, int32_t height);
  // The same pixels in a new pixmap.
  Pixmap clone() const;

 private:
  SurfacePtr surface_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Sets a colour paint on a context.
void set_colour(cairo_t* cr, const Colour& c);
void set_transform(cairo_t* cr, const Transform& t);

// Decoding and encoding PNG files (8-bit RGBA, straight alpha on disk, premultiplied in memory).
struct PngError {
  std::string message;
};
std::variant<Pixmap, PngError> decode_png(std::span<const uint8_t> bytes);
// Writes a PNG file; returns an error text or an empty string.
std::string write_png(const Pixmap& pixmap, const std::string& path);

// Draws `source` into a new w x h pixmap stretched to fill it, replacing (not blending) pixels,
// with the rasteriser's best (cubic-class) filter.
Pixmap resized(const Pixmap& source, int32_t width, int32_t height);

}  // namespace weftline_core
