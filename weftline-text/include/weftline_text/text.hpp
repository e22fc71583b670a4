// Proportional text in a TrueType face: a glyph cache in quarter-pixel sizes, measuring, and
// drawing a single line into a pixmap with integer blending.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_text/face.hpp"

namespace weftline_text {

// What a draw call paints with.
struct TextStyle {
  std::shared_ptr<const Face> face;
  weftline_core::Colour colour;
  float size = 11.0f;  // logical units; the pixel size is size x scale
};

// Glyphs are rasterised at no more than this many pixels: a bitmap grows with the square of the
// size and the cache keeps every glyph, so a runaway size (a corrupt value, an absurd zoom) must
// not cost gigabytes. The largest text the editor draws is a few tens of pixels even at 2x.
inline constexpr float MAX_PIXEL_SIZE = 512.0f;

// round(pixel size x 4) as an unsigned 32-bit number: negative and NaN sizes give 0, sizes past
// the top saturate. Glyphs are cached in these quarter pixels.
uint32_t quantise_size(double pixel_size) noexcept;

class Text {
 public:
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // The glyph of a character at a pixel size, from the cache or rasterised on a miss (the face's
  // glyph 0 for a character it lacks). Sizes above MAX_PIXEL_SIZE use the glyphs at that size.
  const Glyph& glyph(const Face& face, char32_t character, float pixel_size);

  // The advance of `text` in logical units at `size` and `scale`; 0 for an empty text or a scale
  // that is not a finite positive number.
  float width(const Face& face, std::string_view text, float size, float scale);

  // Draws `text` with its pen starting at logical x and its baseline at logical y, through a
  // uniform scale with a translation; returns the pen's logical x after the text.
  float draw(weftline_core::Pixmap& pixmap, std::string_view text, const TextStyle& style,
             const weftline_core::Transform& transform, float x, float y);
  // The same, writing only pixels inside `clip` (logical units) and the pixmap.
  float draw_clipped(weftline_core::Pixmap& pixmap, std::string_view text, const TextStyle& style,
                     const weftline_core::Transform& transform, float x, float y,
                     std::optional<weftline_core::Rect> clip);

  // How many glyphs have been rasterised so far.
  std::size_t cached_glyphs() const noexcept { return cache_.size(); }

 private:
  struct Key {
    char32_t character;
    uint32_t face_id;
    uint32_t quarter_pixels;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };

  const Glyph& glyph_at(const Face& face, char32_t character, uint32_t quarter_pixels);

  // Never emptied: the editor uses a handful of sizes, so the cache stays small.
  std::unordered_map<Key, Glyph, KeyHash> cache_;
};

}  // namespace weftline_text
