// FreeType faces: parsing embedded bytes, metrics, kerning and unhinted 8-bit glyph bitmaps.
#include "weftline_text/face.hpp"

#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "weftline_core/defect.hpp"

namespace weftline_text {

namespace {

// FreeType's own messages. Debian builds FreeType without FT_Error_String's table, so the table
// is made here from FreeType's error list.
struct ErrorEntry {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST constexpr ErrorEntry ERROR_TEXTS[] = {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }                       \
  ;
#include FT_ERRORS_H

const char* error_text(FT_Error error) noexcept {
  for (const ErrorEntry& e : ERROR_TEXTS) {
    if (e.text != nullptr && e.code == error) return e.text;
  }
  return "unknown FreeType error";
}

[[noreturn]] void unparsable(uint32_t id, FT_Error error) {
  weftline_core::defect(std::string("embedded font ") + std::to_string(id) +
                        " won't parse: " + error_text(error));
}

}  // namespace

Face::Face(std::span<const uint8_t> bytes, uint32_t id)
    : bytes_(bytes.begin(), bytes.end()), id_(id) {
  FT_Library library = nullptr;
  if (FT_Error e = FT_Init_FreeType(&library)) unparsable(id, e);
  library_.reset(library);
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(library, bytes_.data(), static_cast<FT_Long>(bytes_.size()),
                                      0, &face)) {
    unparsable(id, e);
  }
  face_.reset(face);
  // Bitmap-only faces have no outlines to rasterise at arbitrary sizes, nor units per em.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) unparsable(id, FT_Err_Invalid_File_Format);
  const double reach =
      std::max({double(face->units_per_EM), double(face->bbox.yMax), -double(face->bbox.yMin)});
  extent_em_ = reach / face->units_per_EM;
}

LineMetrics Face::line_metrics(float size) const noexcept {
  const FT_Face f = face_.get();
  if (f->ascender == 0 && f->descender == 0) return {0.8f * size, -0.2f * size};
  const float per_unit = size / static_cast<float>(f->units_per_EM);
  return {f->ascender * per_unit, f->descender * per_unit};
}

uint32_t Face::glyph_index(char32_t character) const noexcept {
  return FT_Get_Char_Index(face_.get(), character);
}

int32_t Face::kerning(uint32_t left, uint32_t right) const noexcept {
  if (!has_kerning()) return 0;
  FT_Vector v{};
  if (FT_Get_Kerning(face_.get(), left, right, FT_KERNING_UNSCALED, &v) != 0) return 0;
  return static_cast<int32_t>(v.x);
}

Glyph Face::rasterise(uint32_t index, float pixel_size) const {
  const FT_Face f = face_.get();
  Glyph g;
  g.index = index;
  FT_Fixed advance_units = 0;
  if (FT_Get_Advance(f, index, FT_LOAD_NO_SCALE, &advance_units) == 0) {
    g.advance_width = static_cast<float>(double(advance_units) * pixel_size / f->units_per_EM);
  }
  // Below a 64th of a pixel FreeType cannot express the size; such a glyph covers nothing.
  const auto size_26_6 = static_cast<FT_F26Dot6>(std::lround(double(pixel_size) * 64.0));
  if (!(size_26_6 > 0)) return g;
  if (FT_Set_Char_Size(f, 0, size_26_6, 72, 72) != 0) return g;
  if (FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) {
    return g;
  }
  const FT_GlyphSlot slot = f->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return g;
  g.width = static_cast<int32_t>(bitmap.width);
  g.height = static_cast<int32_t>(bitmap.rows);
  g.xmin = slot->bitmap_left;
  g.ymin = slot->bitmap_top - g.height;
  g.coverage.resize(std::size_t(g.width) * g.height);
  // Rows may be padded (pitch > width) or stored bottom-up (negative pitch).
  for (int32_t row = 0; row < g.height; ++row) {
    const unsigned char* src =
        bitmap.pitch >= 0 ? bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch
                          : bitmap.buffer + std::ptrdiff_t(g.height - 1 - row) * -bitmap.pitch;
    std::memcpy(g.coverage.data() + std::size_t(row) * g.width, src, std::size_t(g.width));
  }
  return g;
}

}  // namespace weftline_text
