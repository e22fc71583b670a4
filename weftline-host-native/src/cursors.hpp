// The eight system cursors, loaded from the user's cursor theme on first use.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>

#include "weftline_core/cursor.hpp"
#include "weftline_host_native/shell.hpp"

struct xcb_cursor_context_t;

namespace weftline_host_native {

class Cursors {
 public:
  Cursors(xcb_connection_t* connection, xcb_screen_t* screen);
  ~Cursors();
  Cursors(const Cursors&) = delete;
  Cursors& operator=(const Cursors&) = delete;

  // The cursor for a shape; 0 (the parent's) when none loads.
  xcb_cursor_t get(weftline_core::CursorShape shape);

 private:
  xcb_connection_t* c_;
  xcb_cursor_context_t* context_ = nullptr;
  std::array<xcb_cursor_t, CURSOR_COUNT> loaded_{};
};

}  // namespace weftline_host_native
