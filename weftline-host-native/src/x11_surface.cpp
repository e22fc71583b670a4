// The frame buffer of an X11 window. With MIT-SHM the buffer is a shared segment the server reads
// directly; otherwise it is ordinary memory sent in put-image requests of at most the server's
// request size. Either way the buffer keeps the last frame until the next resize.
#include "weftline_host_native/x11_surface.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "xcb_handles.hpp"

namespace weftline_host_native {
namespace {

using weftline_core::PixelRect;

weftline_model::Error lost_connection() {
  return weftline_model::error("the X server connection was lost");
}

class X11Surface final : public Surface {
 public:
  X11Surface(xcb_connection_t* c, xcb_window_t window, uint8_t depth, bool shared)
      : c_(c), window_(window), depth_(depth), shared_allowed_(shared) {
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, window_, 0, nullptr);
  }
  ~X11Surface() override {
    finish_transfer();
    release_segment();
    if (!xcb_connection_has_error(c_)) {
      xcb_free_gc(c_, gc_);
      xcb_flush(c_);
    }
  }

  Status resize(uint32_t width, uint32_t height) override {
    if (xcb_connection_has_error(c_)) return lost_connection();
    finish_transfer();
    release_segment();
    width_ = width;
    height_ = height;
    kept_ = false;
    const std::size_t words = std::size_t(width) * height;
    if (shared_allowed_ && attach_segment(words)) return {};
    plain_.assign(words, 0);
    return {};
  }

  Result<Buffer> buffer() override {
    if (xcb_connection_has_error(c_)) return lost_connection();
    finish_transfer();  // the server may still be reading the shared segment
    const std::size_t words = std::size_t(width_) * height_;
    uint32_t* data = segment_ ? static_cast<uint32_t*>(segment_) : plain_.data();
    return Buffer{{data, words}, kept_};
  }

  Status present(std::span<const PixelRect> damage) override {
    if (xcb_connection_has_error(c_)) return lost_connection();
    for (const PixelRect& r : damage) {
      if (r.w <= 0 || r.h <= 0) continue;
      if (segment_) {
        xcb_shm_put_image(c_, window_, gc_, uint16_t(width_), uint16_t(height_), uint16_t(r.x),
                          uint16_t(r.y), uint16_t(r.w), uint16_t(r.h), int16_t(r.x), int16_t(r.y),
                          depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg_, 0);
      } else {
        put_plain(r);
      }
    }
    if (segment_) {
      // A round trip tells when the server has read the segment; waited for before the next write.
      sync_ = xcb_get_input_focus(c_);
      syncing_ = true;
    }
    xcb_flush(c_);
    kept_ = true;
    return {};
  }

  Transfer transfer() const { return segment_ ? Transfer::Shared : Transfer::Plain; }

 private:
  bool attach_segment(std::size_t words) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (!ext || !ext->present) return false;
    const int id = shmget(IPC_PRIVATE, words * 4, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c_);
    const xcb_void_cookie_t cookie = xcb_shm_attach_checked(c_, seg, uint32_t(id), 0);
    ErrorPtr error(xcb_request_check(c_, cookie));
    // Marked for removal now: the segment goes away once both sides detach, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {  // e.g. a server on another machine cannot reach our memory
      shmdt(address);
      return false;
    }
    segment_ = address;
    seg_ = seg;
    plain_ = {};
    return true;
  }

  void release_segment() {
    if (!segment_) return;
    if (!xcb_connection_has_error(c_)) xcb_shm_detach(c_, seg_);
    shmdt(segment_);
    segment_ = nullptr;
  }

  void finish_transfer() {
    if (!syncing_) return;
    syncing_ = false;
    std::free(xcb_get_input_focus_reply(c_, sync_, nullptr));
  }

  // Rows of the rectangle packed together, in as few requests as the server's limit allows.
  void put_plain(const PixelRect& r) {
    const std::size_t max_bytes = std::size_t(xcb_get_maximum_request_length(c_)) * 4 - 64;
    const int32_t rows_per_request =
        std::max<int32_t>(1, int32_t(max_bytes / (std::size_t(r.w) * 4)));
    for (int32_t top = r.y; top < r.y + r.h; top += rows_per_request) {
      const int32_t rows = std::min(rows_per_request, r.y + r.h - top);
      scratch_.resize(std::size_t(r.w) * rows);
      for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* source = plain_.data() + std::size_t(top + y) * width_ + r.x;
        std::copy(source, source + r.w, scratch_.data() + std::size_t(y) * r.w);
      }
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(r.w), uint16_t(rows),
                    int16_t(r.x), int16_t(top), 0, depth_, uint32_t(scratch_.size() * 4),
                    reinterpret_cast<const uint8_t*>(scratch_.data()));
    }
  }

  xcb_connection_t* c_;
  xcb_window_t window_;
  uint8_t depth_;
  bool shared_allowed_;
  xcb_gcontext_t gc_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool kept_ = false;
  // storage: a shared segment, or plain memory
  void* segment_ = nullptr;
  xcb_shm_seg_t seg_ = 0;
  std::vector<uint32_t> plain_;
  std::vector<uint32_t> scratch_;
  xcb_get_input_focus_cookie_t sync_{};
  bool syncing_ = false;
};

// The depth of the window and whether the server stores it as 32-bit words we can write as 0RGB.
Result<uint8_t> word_depth(xcb_connection_t* c, xcb_window_t window) {
  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return weftline_model::error("the editor window is gone");
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    return weftline_model::error("the X server stores pixels most significant byte first");
  }
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == geometry->depth && it.data->bits_per_pixel == 32) return geometry->depth;
  }
  return weftline_model::error("the X server has no 32-bit pixels at depth " +
                               std::to_string(geometry->depth));
}

}  // namespace

Result<std::unique_ptr<Surface>> make_x11_surface(xcb_connection_t* connection, xcb_window_t window,
                                                  bool allow_shared) {
  if (xcb_connection_has_error(connection)) return lost_connection();
  auto depth = word_depth(connection, window);
  if (!depth) return weftline_model::Error{depth.error()};
  xcb_prefetch_extension_data(connection, &xcb_shm_id);
  return std::unique_ptr<Surface>(
      std::make_unique<X11Surface>(connection, window, *depth, allow_shared));
}

Transfer transfer_of(const Surface& surface) {
  const auto* x11 = dynamic_cast<const X11Surface*>(&surface);
  return x11 ? x11->transfer() : Transfer::Plain;
}

}  // namespace weftline_host_native
