// The host window as the source of an XDND drag (version 5), as a file manager drags files: enter
// and position, the drop once the target accepts a copy, the file list through the XdndSelection,
// and the target's finished message.
#include <cstdio>
#include <cstdlib>

#include "weftline_host/embed.hpp"
#include "xcb_util.hpp"

namespace weftline_host {
namespace {

constexpr uint32_t XDND_VERSION = 5;

// A local path as a "file:" URI: bytes outside the unreserved set (and "/") as %XX.
std::string file_uri(const std::string& path) {
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

void HostWindow::send_xdnd(xcb_window_t to, const char* type, uint32_t d1, uint32_t d2, uint32_t d3,
                           uint32_t d4) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = to;
  m.type = atom(c_, type);
  m.data.data32[0] = window_;
  m.data.data32[1] = d1;
  m.data.data32[2] = d2;
  m.data.data32[3] = d3;
  m.data.data32[4] = d4;
  xcb_send_event(c_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(c_);
}

void HostWindow::drop_files(xcb_window_t target, int32_t x, int32_t y,
                            std::vector<std::string> paths) {
  drop_list_.clear();
  for (const std::string& path : paths) drop_list_ += file_uri(path) + "\r\n";
  drop_target_ = target;
  xcb_set_selection_owner(c_, window_, atom(c_, "XdndSelection"), XCB_CURRENT_TIME);
  Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c_, xcb_translate_coordinates(c_, window_, root_, int16_t(x), int16_t(y)), nullptr));
  const uint32_t root_xy = at ? uint32_t(uint16_t(at->dst_x)) << 16 | uint16_t(at->dst_y) : 0;
  // Enter lists the one type offered in the message itself (bit 0 of data 1 clear).
  send_xdnd(target, "XdndEnter", XDND_VERSION << 24, atom(c_, "text/uri-list"), 0, 0);
  send_xdnd(target, "XdndPosition", 0, root_xy, XCB_CURRENT_TIME, atom(c_, "XdndActionCopy"));
  drop = Drop::Offered;
}

bool HostWindow::drag_event(const xcb_generic_event_t& e) {
  const uint8_t kind = e.response_type & 0x7f;
  if (kind == XCB_CLIENT_MESSAGE) {
    const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(e);
    if (m.type == atom(c_, "XdndStatus")) {
      if (drop != Drop::Offered) return true;
      if (m.data.data32[1] & 1) {
        send_xdnd(drop_target_, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
        drop = Drop::Dropped;
      } else {
        send_xdnd(drop_target_, "XdndLeave", 0, 0, 0, 0);
        drop = Drop::Refused;
      }
      return true;
    }
    if (m.type == atom(c_, "XdndFinished")) {
      drop = (m.data.data32[1] & 1) ? Drop::Finished : Drop::Refused;
      return true;
    }
    return false;
  }
  if (kind == XCB_SELECTION_REQUEST) {
    const auto& r = reinterpret_cast<const xcb_selection_request_event_t&>(e);
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.requestor = r.requestor;
    answer.selection = r.selection;
    answer.target = r.target;
    answer.time = r.time;
    answer.property = XCB_NONE;  // refused unless it asks for the file list
    if (r.target == atom(c_, "text/uri-list") && r.property != XCB_NONE) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                          uint32_t(drop_list_.size()), drop_list_.data());
      answer.property = r.property;
    }
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&answer));
    xcb_flush(c_);
    return true;
  }
  return false;
}

}  // namespace weftline_host
