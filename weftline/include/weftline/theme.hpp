// The ten colours every panel and tooltip paints with. The editor state holds them; while a frame
// renders they are the current theme of the rendering thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "weftline_core/raster.hpp"

namespace weftline {

// 8-bit channels, alpha not premultiplied.
struct Rgba8 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  bool operator==(const Rgba8&) const = default;
  weftline_core::Colour colour() const noexcept {
    return weftline_core::rgb8(r, g, b, static_cast<float>(a) / 255.0f);
  }
};

enum class ThemeColour : uint8_t {
  Background,  // panel, list, table, dialog and tooltip fill
  Outline,     // panel and button outlines
  Text,        // normal text, highlighted glyphs
  TextDim,     // dimmed entries, placeholder text
  TextMuted,   // secondary glyphs
  Hover,       // fill under the hovered entry or button
  Selected,    // fill of the pressed or chosen entry, the primary button
  Accent,      // part of the theme; no panel paints with it
  Track,       // scroll-bar track
  Thumb,       // scroll-bar thumb
};
inline constexpr std::size_t THEME_COLOURS = 10;

struct Theme {
  std::array<Rgba8, THEME_COLOURS> colours = {{
      {24, 24, 27, 255},
      {220, 220, 220, 90},
      {237, 237, 237, 255},
      {237, 237, 237, 96},
      {180, 180, 186, 255},
      {255, 255, 255, 18},
      {226, 38, 46, 150},
      {255, 107, 96, 255},
      {255, 255, 255, 14},
      {255, 255, 255, 70},
  }};

  weftline_core::Colour operator[](ThemeColour c) const noexcept {
    return colours[static_cast<std::size_t>(c)].colour();
  }
  bool operator==(const Theme&) const = default;
};

namespace theme {

// The calling thread's theme: the defaults outside `with`.
const Theme& current() noexcept;
// Makes `colours` current while `render` runs, then restores what was current, also when `render`
// throws. Calls nest.
void with(const Theme& colours, const std::function<void()>& render);

}  // namespace theme

}  // namespace weftline
