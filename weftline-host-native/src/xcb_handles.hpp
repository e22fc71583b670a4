// Owning handles for what xcb hands back: replies and errors are malloc'ed and freed with free().
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace weftline_host_native {

struct FreeRelease {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using ReplyPtr = std::unique_ptr<T, FreeRelease>;
using ErrorPtr = std::unique_ptr<xcb_generic_error_t, FreeRelease>;
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeRelease>;

struct ConnectionRelease {
  void operator()(xcb_connection_t* c) const noexcept { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionRelease>;

}  // namespace weftline_host_native
