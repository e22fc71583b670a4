// A TrueType face parsed by FreeType: glyph indices, line metrics, kerning and unhinted glyph
// bitmaps for the editor's proportional text.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace weftline_text {

struct LibraryRelease {
  void operator()(FT_Library l) const noexcept { FT_Done_FreeType(l); }
};
struct FaceRelease {
  void operator()(FT_Face f) const noexcept { FT_Done_Face(f); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryRelease>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceRelease>;

// Ascent above and descent below the baseline (descent negative), in the units of the size asked.
struct LineMetrics {
  float ascent = 0.0f;
  float descent = 0.0f;
  bool operator==(const LineMetrics&) const = default;
};

// A glyph rasterised at a pixel size: an 8-bit coverage bitmap placed relative to the pen.
struct Glyph {
  uint32_t index = 0;             // glyph index in the face (0 = the missing-glyph glyph)
  int32_t xmin = 0;               // left column's offset from the pen, in pixels
  int32_t ymin = 0;               // bottom row's offset above the baseline, in pixels (up positive)
  int32_t width = 0;              // bitmap columns
  int32_t height = 0;             // bitmap rows
  float advance_width = 0.0f;     // unhinted, fractional pixels
  std::vector<uint8_t> coverage;  // width x height, rows from the top, 0 empty .. 255 full
};

class Face {
 public:
  // Parses `bytes` (copied) as a font. A face that does not parse is damaged embedded data: the
  // program stops with "embedded font {id} won't parse: {FreeType's error}".
  Face(std::span<const uint8_t> bytes, uint32_t id);

  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  uint32_t id() const noexcept { return id_; }
  uint16_t units_per_em() const noexcept { return face_->units_per_EM; }
  // Ascent and descent scaled to `size`; (0.8 size, -0.2 size) for a face without them.
  LineMetrics line_metrics(float size) const noexcept;
  // The glyph index of a character, 0 when the face lacks it.
  uint32_t glyph_index(char32_t character) const noexcept;
  // Pair kerning in font units from the face's 'kern' table; 0 without one or for an unlisted pair.
  int32_t kerning(uint32_t left, uint32_t right) const noexcept;
  bool has_kerning() const noexcept { return FT_HAS_KERNING(face_.get()); }
  // How far any glyph reaches above or below the baseline, in ems (at least 1): bounds a line's
  // pixel rows for skipping lines outside a clip.
  double extent_em() const noexcept { return extent_em_; }

  // Rasterises a glyph index at a pixel size without hinting. Sizes are not clamped here: callers
  // bound them (a bitmap grows with the square of the size).
  Glyph rasterise(uint32_t index, float pixel_size) const;

 private:
  std::vector<uint8_t> bytes_;  // FreeType reads the font from this buffer for the face's life
  LibraryPtr library_;          // declared before the face, so the face is released first
  FacePtr face_;
  uint32_t id_ = 0;
  double extent_em_ = 1.0;
};

}  // namespace weftline_text
