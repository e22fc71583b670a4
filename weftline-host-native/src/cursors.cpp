// The eight system cursors, loaded from the user's cursor theme on first use.
#include "cursors.hpp"

#include <xcb/xcb_cursor.h>

namespace weftline_host_native {
namespace {

// Theme names first (freedesktop), then the classic names every theme and the core font have; in
// the order of CursorShape.
constexpr const char* NAMES[CURSOR_COUNT][3] = {
    {"default", "left_ptr", nullptr},
    {"pointer", "hand2", nullptr},
    {"grabbing", "closedhand", "fleur"},
    {"ns-resize", "sb_v_double_arrow", nullptr},
    {"ew-resize", "sb_h_double_arrow", nullptr},
    {"nwse-resize", "bottom_right_corner", nullptr},
    {"nesw-resize", "bottom_left_corner", nullptr},
    {"text", "xterm", nullptr},
};

}  // namespace

Cursors::Cursors(xcb_connection_t* connection, xcb_screen_t* screen) : c_(connection) {
  if (xcb_cursor_context_new(c_, screen, &context_) < 0) context_ = nullptr;
}

Cursors::~Cursors() {
  if (!xcb_connection_has_error(c_)) {
    for (xcb_cursor_t cursor : loaded_) {
      if (cursor != XCB_NONE) xcb_free_cursor(c_, cursor);
    }
  }
  if (context_) xcb_cursor_context_free(context_);
}

xcb_cursor_t Cursors::get(weftline_core::CursorShape shape) {
  const auto index = std::size_t(shape);
  if (index >= loaded_.size() || !context_) return XCB_NONE;
  if (loaded_[index] == XCB_NONE) {
    for (const char* name : NAMES[index]) {
      if (!name) break;
      loaded_[index] = xcb_cursor_load_cursor(context_, name);
      if (loaded_[index] != XCB_NONE) break;
    }
  }
  return loaded_[index];
}

}  // namespace weftline_host_native
