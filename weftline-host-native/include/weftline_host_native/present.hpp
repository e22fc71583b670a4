// The software presenter: copies the editor's rendered pixmap into its window, the whole picture
// or only the rectangles the editor painted.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host_native {

using weftline_model::Result;
using weftline_model::Status;

// A window's frame buffer: one 32-bit 0RGB word per pixel, rows without padding.
class Surface {
 public:
  virtual ~Surface() = default;
  // A new size in pixels (both non-zero); the buffer's content is lost.
  virtual Status resize(uint32_t width, uint32_t height) = 0;
  // The buffer to write the next frame into, and whether it still holds the last presented frame.
  struct Buffer {
    std::span<uint32_t> words;
    bool keeps_last_frame = false;
  };
  virtual Result<Buffer> buffer() = 0;
  // Shows the buffer; only the `damage` regions need refreshing.
  virtual Status present(std::span<const weftline_core::PixelRect> damage) = 0;
};

// One pixmap pixel as a buffer word: red, green and blue as they are (still premultiplied),
// alpha dropped.
constexpr uint32_t to_0rgb(uint32_t pixel) noexcept { return pixel & 0x00ffffffu; }

class Presenter {
 public:
  explicit Presenter(std::unique_ptr<Surface> surface) : surface_(std::move(surface)) {}

  Status resize(uint32_t width, uint32_t height) { return surface_->resize(width, height); }
  // Copies `pixmap` (the surface's size) into the buffer and presents it. `full`: the whole picture
  // must be copied; `partial`: the window must show its whole picture again although only
  // `rects` changed. Whether the whole pixmap was copied.
  Result<bool> present(const weftline_core::Pixmap& pixmap,
                       std::span<const weftline_core::PixelRect> rects, bool full, bool partial);

  Surface& surface() noexcept { return *surface_; }

 private:
  std::unique_ptr<Surface> surface_;
  std::vector<weftline_core::PixelRect> damage_;
};

}  // namespace weftline_host_native
