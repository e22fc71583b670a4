// A face, a cache and canvases filled with a known colour, for the text tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_text/jost_medium.hpp"
#include "weftline_text/text.hpp"

namespace text_test {

using weftline_core::Colour;
using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

// The editor's look: light text on a dark panel.
inline constexpr uint32_t PANEL = weftline_core::pixel(30, 30, 32, 255);
inline constexpr Colour INK{0.9f, 0.9f, 0.88f, 1.0f};

class TextFixture : public testing::Test {
 protected:
  std::shared_ptr<const weftline_text::Face> face =
      std::make_shared<const weftline_text::Face>(weftline_text::JOST_MEDIUM, 0);
  weftline_text::Text text;

  weftline_text::TextStyle style(float size, Colour colour = INK) const {
    return {face, colour, size};
  }

  static Pixmap canvas(int32_t w, int32_t h, uint32_t fill = PANEL) {
    Pixmap p(w, h);
    for (auto& px : p.pixels()) px = fill;
    p.mark_dirty();
    return p;
  }
};

// The smallest rectangle holding every pixel that differs from `fill`, if any does.
inline std::optional<PixelRect> changed(const Pixmap& p, uint32_t fill = PANEL) {
  int32_t x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int32_t y = 0; y < p.height(); ++y) {
    for (int32_t x = 0; x < p.width(); ++x) {
      if (p.at(x, y) == fill) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  return PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace text_test
