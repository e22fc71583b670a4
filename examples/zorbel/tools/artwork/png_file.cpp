// 8-bit RGBA PNG files through libpng, straight (not premultiplied) alpha as PNG requires.
#include "png_file.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace artwork {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// Owns the libpng write and info structures together (libpng destroys them as a pair).
class PngWriter {
 public:
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  png_structp png() const noexcept { return png_; }
  png_infop info() const noexcept { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// One premultiplied cairo pixel word as straight R, G, B, A bytes.
void unpremultiply(uint32_t p, uint8_t* out) {
  const uint32_t a = weftline_core::pixel_alpha(p);
  const uint32_t c[3] = {weftline_core::pixel_red(p), weftline_core::pixel_green(p),
                         weftline_core::pixel_blue(p)};
  for (int i = 0; i < 3; ++i) {
    out[i] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c[i] * 255 + a / 2) / a));
  }
  out[3] = static_cast<uint8_t>(a);
}

}  // namespace

std::string write_rgba_png(const weftline_core::Pixmap& pixmap, const std::string& path) {
  if (pixmap.empty()) return "empty picture";
  std::vector<uint8_t> rows(std::size_t(pixmap.width()) * pixmap.height() * 4);
  for (int32_t y = 0; y < pixmap.height(); ++y) {
    const auto row = pixmap.row(y);
    for (int32_t x = 0; x < pixmap.width(); ++x) {
      unpremultiply(row[x], &rows[(std::size_t(y) * pixmap.width() + x) * 4]);
    }
  }
  std::vector<png_bytep> pointers(pixmap.height());
  for (int32_t y = 0; y < pixmap.height(); ++y) {
    pointers[y] = &rows[std::size_t(y) * pixmap.width() * 4];
  }
  std::unique_ptr<std::FILE, FileClose> file{std::fopen(path.c_str(), "wb")};
  if (!file) return "cannot open the file for writing";
  PngWriter w;
  if (w.png() == nullptr || w.info() == nullptr) return "libpng could not start";
  // libpng reports errors by longjmp; nothing with a destructor is created after this point.
  if (setjmp(png_jmpbuf(w.png())) != 0) return "libpng failed to write the file";
  png_init_io(w.png(), file.get());
  png_set_compression_level(w.png(), 9);
  png_set_IHDR(w.png(), w.info(), static_cast<png_uint_32>(pixmap.width()),
               static_cast<png_uint_32>(pixmap.height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png(), w.info());
  png_write_image(w.png(), pointers.data());
  png_write_end(w.png(), nullptr);
  return {};
}

}  // namespace artwork
