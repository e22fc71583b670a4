// Rectangles of the faceplate: logical units at scale 1, and physical pixels at a scale.
#pragma once

#include <cstdint>

namespace weftline_core {

// Physical pixels; w and h are never negative.
struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  bool operator==(const PixelRect&) const = default;

  bool empty() const noexcept { return w <= 0 || h <= 0; }
  // Whether `other` lies inside this rectangle (an empty one lies inside any).
  bool contains(const PixelRect& other) const noexcept;
  // Whether the two share at least one pixel.
  bool meets(const PixelRect& other) const noexcept;
  // The shared pixels (empty, at this rectangle's origin, when there are none).
  PixelRect intersect(const PixelRect& other) const noexcept;
  // The smallest rectangle covering both.
  PixelRect bounds(const PixelRect& other) const noexcept;
};

// Logical units (the faceplate at scale 1), origin top-left, y downwards.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  // Rounds outward, so the pixels cover every pixel the logical rectangle touches; saturates at
  // the i32 range.
  PixelRect to_physical(float scale) const noexcept;
  // Left and top edges inside, right and bottom edges outside.
  bool contains(float px, float py) const noexcept {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace weftline_core
