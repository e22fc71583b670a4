// The receiving side of XDND: files dragged from a file manager and dropped on the window.
#pragma once

#include <xcb/xcb.h>

#include <functional>

#include "atoms.hpp"
#include "weftline_host_native/shell.hpp"

namespace weftline_host_native {

class DropTarget {
 public:
  using Deliver = std::function<EventStatus(const ShellEvent&)>;
  DropTarget(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms);

  // Handles an XDND client message; false when it is not one.
  bool client_message(const xcb_client_message_event_t& e, const Deliver& deliver);
  // The dropped data arrived (or the source refused to convert it).
  void selection_notify(const xcb_selection_notify_event_t& e, const Deliver& deliver);

 private:
  void reply(xcb_atom_t type, uint32_t d1, uint32_t d4);
  bool offers_uri_list(const xcb_client_message_event_t& e);
  void reset();

  xcb_connection_t* c_;
  xcb_window_t window_;
  const Atoms& atoms_;
  xcb_window_t source_ = XCB_NONE;
  bool has_uri_list_ = false;
  bool accepted_ = false;
  double x_ = 0.0;
  double y_ = 0.0;
};

}  // namespace weftline_host_native
