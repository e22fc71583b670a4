// Rounded rectangles, dial arcs and the per-control clip.
#include "weftline_core/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace weftline_core {
namespace {

// Cairo has only cubic curves: a quadratic from p0 over c to p1 as its exact cubic.
void quad_to(cairo_t* cr, double x0, double y0, double cx, double cy, double x1, double y1) {
  // Each cubic control point lies two thirds of the way from its end point to c. With x0 = 0, cx =
  // 3 and x1 = 3 they fall at 2 and 3.
  cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                 x1 + 2.0 / 3.0 * (cx - x1), y1 + 2.0 / 3.0 * (cy - y1), x1, y1);
}

int32_t saturate(double v) {
  // NaN would pass through the clamp, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

// NaN fails the comparison and so gives 0, like every negative value.
float unit(float v) noexcept { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

void rounded_rect(cairo_t* cr, const Rect& rect, float radius) {
  const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  const double most = std::min(w, h) / 2.0;
  double r = radius;
  // The negated comparisons also catch NaN, which becomes 0. The radius is then limited to half
  // the shorter side: a 10 by 4 rectangle with radius 5 gets 2. A negative side gives radius 0.
  if (!(r > 0.0)) r = 0.0;
  if (!(r < most)) r = std::max(most, 0.0);
  cairo_move_to(cr, x + r, y);
  cairo_line_to(cr, x + w - r, y);
  quad_to(cr, x + w - r, y, x + w, y, x + w, y + r);
  cairo_line_to(cr, x + w, y + h - r);
  quad_to(cr, x + w, y + h - r, x + w, y + h, x + w - r, y + h);
  cairo_line_to(cr, x + r, y + h);
  quad_to(cr, x + r, y + h, x, y + h, x, y + h - r);
  cairo_line_to(cr, x, y + r);
  quad_to(cr, x, y + r, x, y, x + r, y);
  cairo_close_path(cr);
}

void fill_rounded(cairo_t* cr, const Colour& colour, const Rect& rect, float radius) {
  rounded_rect(cr, rect, radius);
  set_colour(cr, colour);
  cairo_fill(cr);
}

void fill_rounded(cairo_t* cr, const Colour& colour, const Rect& rect) {
  // The default radius is 30% of the shorter side, up to 4 units: a side of 10 gives 3 and a side
  // of 20 gives 4.
  fill_rounded(cr, colour, rect, std::min(4.0f, 0.3f * std::min(rect.w, rect.h)));
}

// Angles run clockwise from straight up, with y growing downwards: 0 degrees is (cx, cy - radius)
// and 90 degrees is (cx + radius, cy).
void Dial::point(double degrees, double radius, double& x, double& y) const {
  const double a = degrees * std::numbers::pi / 180.0;
  x = cx + radius * std::sin(a);
  y = cy - radius * std::cos(a);
}

void Dial::arc(cairo_t* cr, double from, double to, double radius, double device_scale) const {
  const double length = std::abs(to - from) * std::numbers::pi / 180.0 * device_scale * radius;
  // Aims at one straight segment for every 3 device pixels of arc. For 270 degrees at radius 20
  // and scale 1 the length is about 94.2, giving 32 segments.
  double segments = std::ceil(length / 3.0);
  // NaN is replaced before the cast to int, and the upper limit bounds the work for huge arcs.
  segments = std::isnan(segments) ? 2.0 : std::clamp(segments, 2.0, 512.0);
  const int n = static_cast<int>(segments);
  for (int i = 0; i <= n; ++i) {
    double x = 0.0, y = 0.0;
    point(from + (to - from) * i / n, radius, x, y);
    if (i == 0) {
      // Moving first starts a new subpath, so no line joins the arc to an earlier current point.
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
}

PixelRect device_rect(const Rect& rect, const Transform& t) {
  // Holds for a positive uniform scale without rotation and with a whole-pixel translation;
  // anything else takes the bounding box of the four transformed corners below.
  const bool plain = t.xy == 0.0 && t.yx == 0.0 && t.xx == t.yy && t.xx > 0.0 &&
                     t.x0 == std::floor(t.x0) && t.y0 == std::floor(t.y0);
  if (plain) {
    // Exactly the compositor's own rounding of the control, moved by the whole-pixel translation.
    PixelRect p = rect.to_physical(static_cast<float>(t.xx));
    p.x = saturate(static_cast<double>(p.x) + t.x0);
    p.y = saturate(static_cast<double>(p.y) + t.y0);
    return p;
  }
  double xs[4], ys[4];
  const double cx[4] = {rect.x, rect.x + rect.w, rect.x, rect.x + rect.w};
  const double cy[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
  for (int i = 0; i < 4; ++i) {
    xs[i] = t.xx * cx[i] + t.xy * cy[i] + t.x0;
    ys[i] = t.yx * cx[i] + t.yy * cy[i] + t.y0;
  }
  // Lower edges round down and upper edges round up, so partly covered pixels stay inside the box.
  const int32_t x0 = saturate(std::floor(*std::min_element(xs, xs + 4)));
  const int32_t y0 = saturate(std::floor(*std::min_element(ys, ys + 4)));
  const int32_t x1 = saturate(std::ceil(*std::max_element(xs, xs + 4)));
  const int32_t y1 = saturate(std::ceil(*std::max_element(ys, ys + 4)));
  // The subtraction is done in double because two saturated edges can lie further apart than an
  // int32_t can hold.
  return {x0, y0, saturate(std::max(0.0, static_cast<double>(x1) - x0)),
          saturate(std::max(0.0, static_cast<double>(y1) - y0))};
}

ContextPtr widget_context(Pixmap& pixmap, const Rect& rect, const Transform& transform) {
  ContextPtr cr = pixmap.context();
  const PixelRect d = device_rect(rect, transform);
  // Clip in 64-bit so a saturated rectangle cannot overflow; cairo's clip bounds the pixmap.
  const int64_t x0 = std::clamp<int64_t>(d.x, 0, pixmap.width());
  const int64_t y0 = std::clamp<int64_t>(d.y, 0, pixmap.height());
  const int64_t x1 = std::clamp<int64_t>(int64_t{d.x} + d.w, 0, pixmap.width());
  const int64_t y1 = std::clamp<int64_t>(int64_t{d.y} + d.h, 0, pixmap.height());
  // The clip is set while the matrix is still the identity, so it is in whole device pixels.
  // Setting the transform first would scale the clip too. A control wholly outside the pixmap gets
  // an empty clip and draws nothing.
  cairo_rectangle(cr.get(), double(x0), double(y0), double(std::max<int64_t>(0, x1 - x0)),
                  double(std::max<int64_t>(0, y1 - y0)));
  cairo_clip(cr.get());
  set_transform(cr.get(), transform);
  return cr;
}

}  // namespace weftline_core
