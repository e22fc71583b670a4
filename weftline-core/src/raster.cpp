// Pixmaps over cairo image surfaces, transforms, and PNG decoding and encoding.
#include "weftline_core/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace weftline_core {

// Composes affine transforms, keeps pictures in cairo ARGB32 surfaces, and loads, saves and
// rescales them. New surfaces come from make_surface, which bounds the size and insists on packed
// rows, so pixel code can treat a picture as one run of width times height 32-bit values. Cairo
// and direct pixel access share that memory: pixels() flushes before handing it out, and whoever
// writes must call mark_dirty before cairo uses the surface again. decode_png hands cairo's own
// surface to Pixmap::adopt, which copies it into this layout.
Transform Transform::rotate_about(double degrees, double cx, double cy) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  // translate(-c) then rotate then translate(+c)
  return {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

// Applies this transform first and `o` second. Translating by 1 and then scaling by 2 sends x = 0
// to 2, while the reverse order would send it to 1.
Transform Transform::then(const Transform& o) const {
  return {o.xx * xx + o.xy * yx,        o.yx * xx + o.yy * yx,        o.xx * xy + o.xy * yy,
          o.yx * xy + o.yy * yy,        o.xx * x0 + o.xy * y0 + o.x0, o.yx * x0 + o.yy * y0 + o.y0};
}

// Measures how long a unit step along x becomes, which rotation does not change. A different scale
// along y is not reflected.
double Transform::device_scale() const { return std::sqrt(xx * xx + yx * yx); }

namespace {

constexpr int32_t MAX_SIDE = 32767;

// Zero and negative sides throw as well, so a pixmap without pixels comes from the default
// constructor, not from here. The upper bound also keeps width * 4 well inside an int.
SurfacePtr make_surface(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
    throw std::length_error("pixmap size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is out of range");
  }
  SurfacePtr s{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
  // Cairo reports failure through an error surface and not a null pointer, so the status has to be
  // read.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
  // Rows are packed: the ARGB32 stride is always four bytes a pixel.
  if (cairo_image_surface_get_stride(s.get()) != width * 4) throw std::logic_error("padded rows");
  return s;
}

}  // namespace

Pixmap::Pixmap(int32_t width, int32_t height)
    : surface_(make_surface(width, height)), width_(width), height_(height) {}

// The result owns a fresh copy, and the surface passed in is released on return. A surface with no
// width or height makes the Pixmap constructor throw.
Pixmap Pixmap::adopt(SurfacePtr surface) {
  const int32_t w = cairo_image_surface_get_width(surface.get());
  const int32_t h = cairo_image_surface_get_height(surface.get());
  Pixmap out(w, h);
  // Pending cairo drawing must reach memory before the bytes are read directly.
  cairo_surface_flush(surface.get());
  const auto* src = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const bool opaque = cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_RGB24;
  if (!opaque && cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
    // Any other format: let cairo convert by painting.
    auto cr = out.context();
    // SOURCE replaces the target pixels, alpha included, where the default operator would blend
    // over them.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
    cairo_paint(cr.get());
    return out;
  }
  for (int32_t y = 0; y < h; ++y) {
    auto row = out.row(y);
    // The source stride may exceed w * 4, so rows are copied one at a time into the packed target.
    std::memcpy(row.data(), src + std::size_t(y) * stride, std::size_t(w) * 4);
    if (opaque) {
      // RGB24 leaves the top byte undefined, while ARGB32 reads it as alpha; 0x00123456 becomes
      // 0xff123456.
      for (auto& p : row) p |= 0xff000000u;
    }
  }
  out.mark_dirty();
  return out;
}

std::span<uint32_t> Pixmap::pixels() noexcept {
  if (!surface_) return {};
  cairo_surface_flush(surface_.get());
  return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_.get())),
          std::size_t(width_) * height_};
}

std::span<const uint32_t> Pixmap::pixels() const noexcept {
  if (!surface_) return {};
  cairo_surface_flush(surface_.get());
  return {reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_.get())),
          std::size_t(width_) * height_};
}

void Pixmap::mark_dirty() noexcept {
  if (surface_) cairo_surface_mark_dirty(surface_.get());
}

ContextPtr Pixmap::context() {
  ContextPtr cr{cairo_create(surface_.get())};
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
  cairo_set_miter_limit(cr.get(), 4.0);
  return cr;
}

// An unchanged size keeps the old pixels; a new size starts from a cleared surface. The surface is
// made before the members change, so a throw leaves the pixmap as it was.
void Pixmap::resize(int32_t width, int32_t height) {
  if (surface_ && width == width_ && height == height_) return;
  surface_ = make_surface(width, height);
  width_ = width;
  height_ = height;
}

Pixmap Pixmap::clone() const {
  if (!surface_) return {};
  Pixmap out(width_, height_);
  auto src = pixels();
  auto dst = out.pixels();
  // Both sides have the same size and packed rows, so one copy covers the whole picture.
  std::memcpy(dst.data(), src.data(), src.size_bytes());
  out.mark_dirty();
  return out;
}

void set_colour(cairo_t* cr, const Colour& c) {
  // A non-finite component would reach cairo's fixed-point conversion undefined.
  const auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  cairo_set_source_rgba(cr, clean(c.r), clean(c.g), clean(c.b), clean(c.a));
}

void set_transform(cairo_t* cr, const Transform& t) {
  const cairo_matrix_t m = t.matrix();
  cairo_set_matrix(cr, &m);
}

namespace {

struct ReadCursor {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* c = static_cast<ReadCursor*>(closure);
  // `at` never passes the end, so the subtraction cannot wrap. A short read is an error, which
  // makes a truncated PNG fail to decode.
  if (c->bytes.size() - c->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, c->bytes.data() + c->at, length);
  c->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::variant<Pixmap, PngError> decode_png(std::span<const uint8_t> bytes) {
  ReadCursor cursor{bytes};
  SurfacePtr s{cairo_image_surface_create_from_png_stream(read_bytes, &cursor)};
  const cairo_status_t status = cairo_surface_status(s.get());
  if (status != CAIRO_STATUS_SUCCESS) return PngError{cairo_status_to_string(status)};
  return Pixmap::adopt(std::move(s));
}

// An empty string means success; otherwise the text says what went wrong.
std::string write_png(const Pixmap& pixmap, const std::string& path) {
  if (pixmap.empty()) return "empty picture";
  cairo_surface_flush(pixmap.surface());
  const cairo_status_t status = cairo_surface_write_to_png(pixmap.surface(), path.c_str());
  return status == CAIRO_STATUS_SUCCESS ? std::string{} : cairo_status_to_string(status);
}

Pixmap resized(const Pixmap& source, int32_t width, int32_t height) {
  Pixmap out(width, height);
  auto cr = out.context();
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  // Maps source pixels onto the target: 200 wide to 50 wide scales by 0.25. The source needs
  // non-zero sides, as both are divisors, and the scale must be in place before the source is set.
  cairo_scale(cr.get(), double(width) / source.width(), double(height) / source.height());
  cairo_set_source_surface(cr.get(), source.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
  // Repeating the edge pixels stops the filter from mixing transparency into the border.
  cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
  cairo_paint(cr.get());
  return out;
}

}  // namespace weftline_core
