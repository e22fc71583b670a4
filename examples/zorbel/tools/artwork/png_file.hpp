// Writes the committed pictures as 8-bit RGBA PNG files. cairo's own writer drops the alpha
// channel of opaque pictures, and every stored picture must be RGBA whatever it shows.
#pragma once

#include <string>

#include "weftline_core/raster.hpp"

namespace artwork {

// Returns an error text, or an empty string once the file is written.
std::string write_rgba_png(const weftline_core::Pixmap& pixmap, const std::string& path);

}  // namespace artwork
