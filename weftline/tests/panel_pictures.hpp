// Rendering panels for tests: a pixmap over a plain backdrop at a scale, pixel probes in logical
// units, and the pictures kept as PNG files for looking at when WEFTLINE_PANEL_PICTURES names a
// directory.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "weftline/panel.hpp"
#include "weftline_core/raster.hpp"

namespace panel_pictures {

// The faceplate's dark grey, so the panels' translucent colours show as they will in the editor.
inline constexpr uint32_t BACKDROP = weftline_core::pixel(60, 62, 66, 255);

// A picture of an area of the editor (logical units) at a scale.
struct Picture {
  weftline_core::Pixmap pixmap;
  float scale = 1.0f;
  weftline_core::Transform transform;

  Picture(float width, float height, float s)
      : pixmap(static_cast<int32_t>(std::ceil(width * s)),
               static_cast<int32_t>(std::ceil(height * s))),
        scale(s),
        transform(weftline_core::Transform::scale(s)) {
    for (uint32_t& p : pixmap.pixels()) p = BACKDROP;
    pixmap.mark_dirty();
  }
  // The pixel under the logical point (x, y).
  uint32_t at(float x, float y) const {
    return pixmap.at(static_cast<int32_t>(std::floor(x * scale)),
                     static_cast<int32_t>(std::floor(y * scale)));
  }
  // Whether any pixel of the logical rectangle differs from the backdrop.
  bool touched(const weftline_core::Rect& r) const {
    const auto p = r.to_physical(scale);
    for (int32_t y = std::max(0, p.y); y < std::min(pixmap.height(), p.y + p.h); ++y)
      for (int32_t x = std::max(0, p.x); x < std::min(pixmap.width(), p.x + p.w); ++x)
        if (pixmap.at(x, y) != BACKDROP) return true;
    return false;
  }
  // Writes the picture as <dir>/<name>@<scale>x.png when asked to.
  void keep(const std::string& name) const {
    const char* dir = std::getenv("WEFTLINE_PANEL_PICTURES");
    if (!dir || !*dir) return;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "@%gx.png", static_cast<double>(scale));
    weftline_core::write_png(pixmap, std::string(dir) + "/" + name + suffix);
  }
};

// Whether two pictures of the same size differ somewhere, and only inside `inside` (an empty
// rectangle: they must be equal).
inline bool differ_only_inside(const Picture& a, const Picture& b,
                               const weftline_core::Rect& inside) {
  const auto p = inside.to_physical(a.scale);
  bool differ = false;
  for (int32_t y = 0; y < a.pixmap.height(); ++y) {
    for (int32_t x = 0; x < a.pixmap.width(); ++x) {
      if (a.pixmap.at(x, y) == b.pixmap.at(x, y)) continue;
      if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) return false;
      differ = true;
    }
  }
  return differ || inside.w <= 0;
}

// A panel drawn over the backdrop in an area of the given size.
inline Picture render(weftline::Panel& panel, float area_width, float area_height, float scale) {
  Picture pic(area_width, area_height, scale);
  panel.draw(pic.pixmap, pic.transform);
  return pic;
}

}  // namespace panel_pictures
