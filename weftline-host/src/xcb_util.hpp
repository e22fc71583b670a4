// Owning xcb replies and atom lookup for the host's own X11 windows.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace weftline_host {

template <class T>
struct Reply {
  explicit Reply(T* p) : p(p) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
  T* p;
};

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace weftline_host
