// The glyph cache and measuring.
#include "weftline_text/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text_walk.hpp"

namespace weftline_text {

namespace {

constexpr uint32_t MAX_QUARTER_PIXELS = static_cast<uint32_t>(MAX_PIXEL_SIZE * 4.0f);

}  // namespace

uint32_t quantise_size(double pixel_size) noexcept {
  const double q = std::round(pixel_size * 4.0);
  if (!(q > 0.0)) return 0;  // negative, zero and NaN
  // Converting a double beyond the uint32_t range is undefined, so huge sizes and infinity
  // saturate before the cast.
  if (q >= double(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(q);
}

uint32_t cache_size(double pixel_size) noexcept {
  // Capping after rounding gives all oversized text one cache entry per face and character, and
  // bounds the bitmaps.
  return std::min(quantise_size(pixel_size), MAX_QUARTER_PIXELS);
}

// Kerning keeps the unrounded size: 16.6 stays 16.6 here, while glyphs use 66 quarter pixels, or
// 16.5. NaN fails the comparison and gives 0.
double kerning_size(double pixel_size) noexcept {
  return pixel_size > 0.0 ? std::min(pixel_size, double(MAX_PIXEL_SIZE)) : 0.0;
}

std::size_t Text::KeyHash::operator()(const Key& k) const noexcept {
  // Character and size fill separate halves, so they cannot overlap before the face id is mixed
  // in.
  const uint64_t low = (uint64_t(k.character) << 32) | k.quarter_pixels;
  return std::hash<uint64_t>{}(low ^ (uint64_t(k.face_id) * 0x9e3779b97f4a7c15ull));
}

// The key holds the character, not its glyph index, so two characters the face lacks are cached
// separately, both as glyph 0.
const Glyph& Text::glyph_at(const Face& face, char32_t character, uint32_t quarter_pixels) {
  const Key key{character, face.id(), quarter_pixels};
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Glyph g = face.rasterise(face.glyph_index(character), float(quarter_pixels) / 4.0f);
    it = cache_.emplace(key, std::move(g)).first;
  }
  return it->second;
}

const Glyph& Text::glyph(const Face& face, char32_t character, float pixel_size) {
  return glyph_at(face, character, cache_size(pixel_size));
}

float Text::width(const Face& face, std::string_view text, float size, float scale) {
  if (text.empty() || !(scale > 0.0f) || !std::isfinite(scale)) return 0.0f;
  const double pixel_size = double(size) * double(scale);
  double pen = 0.0;
  walk_line(*this, face, text, pixel_size, pen, [](const Glyph&, double) {});
  // The pen is in device pixels; dividing returns to the units of size. Size 11 at scale 1.5 is
  // walked at 16.5 pixels, then divided by 1.5.
  return static_cast<float>(pen / scale);
}

}  // namespace weftline_text
