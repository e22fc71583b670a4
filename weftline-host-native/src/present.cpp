// The software presenter: whole or partial copies of the editor's pixmap into the frame buffer.
#include "weftline_host_native/present.hpp"

namespace weftline_host_native {
namespace {

// Row offsets into words use the pixmap's own width, so the buffer must have the same row length,
// and r must lie inside the pixmap since nothing is clipped here. With a width of 100, a rectangle
// at x 10, y 2 starts at word 210.
void copy_rows(const weftline_core::Pixmap& pixmap, std::span<uint32_t> words,
               const weftline_core::PixelRect& r) {
  const auto width = std::size_t(pixmap.width());
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    const auto source = pixmap.row(y).subspan(std::size_t(r.x), std::size_t(r.w));
    uint32_t* target = words.data() + std::size_t(y) * width + std::size_t(r.x);
    for (uint32_t p : source) *target++ = to_0rgb(p);
  }
}

}  // namespace

Result<bool> Presenter::present(const weftline_core::Pixmap& pixmap,
                                std::span<const weftline_core::PixelRect> rects, bool full,
                                bool partial) {
  auto got = surface_->buffer();
  if (!got) return weftline_model::Error{got.error()};
  const Surface::Buffer buffer = *got;
  const weftline_core::PixelRect whole{0, 0, pixmap.width(), pixmap.height()};

  damage_.clear();
  // A buffer that lost the last frame would keep stale pixels outside the rectangles, so it takes
  // the whole picture.
  const bool whole_copy = full || rects.empty() || !buffer.keeps_last_frame;
  if (whole_copy) {
    copy_rows(pixmap, buffer.words, whole);
    damage_.push_back(whole);
  } else {
    for (const auto& r : rects) {
      copy_rows(pixmap, buffer.words, r);
      if (r.w != 0 && r.h != 0) damage_.push_back(r);
    }
    // An exposed window shows its whole picture again, whatever was painted.
    if (partial) damage_.assign(1, whole);
  }
  if (Status shown = surface_->present(damage_); !shown) {
    return weftline_model::Error{shown.error()};
  }
  // This reports what was copied, not what was shown: a partial exposure returns false although
  // its damage is the whole window.
  return whole_copy;
}

}  // namespace weftline_host_native
