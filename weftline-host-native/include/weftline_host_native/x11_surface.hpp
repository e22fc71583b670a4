// The frame buffer of an X11 window: MIT-SHM put-image when the server offers it and shares our
// memory, else plain put-image requests.
#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "weftline_host_native/present.hpp"

namespace weftline_host_native {

enum class Transfer : uint8_t { Shared, Plain };

// `allow_shared` false forces plain put-image (a display without MIT-SHM behaves the same way).
Result<std::unique_ptr<Surface>> make_x11_surface(xcb_connection_t* connection, xcb_window_t window,
                                                  bool allow_shared = true);
// How an X11 surface transfers its pixels at its current size.
Transfer transfer_of(const Surface& surface);

}  // namespace weftline_host_native
