// A look at the pictures as the editor will show them: the faceplate with every control's sprites
// placed on its rectangle at varied values, the chosen effect page cut into its area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace artwork {

// Composes from the pictures in `dir`; returns an error text or an empty string.
// With a crop (logical x, y, w, h) only that region is written, magnified `zoom` times with
// square pixels so single device pixels can be judged.
struct Crop {
  double x = 0, y = 0, w = 0, h = 0;
  int zoom = 1;
};
std::string write_preview(const std::filesystem::path& dir, float scale, uint16_t fx_page,
                          const std::filesystem::path& out, const Crop* crop = nullptr);

}  // namespace artwork
