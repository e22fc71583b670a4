// The X atoms the shell uses, interned once per connection.
#include "atoms.hpp"

#include <cstring>
#include <utility>

#include "xcb_handles.hpp"

namespace weftline_host_native {

// Fills a local table that pairs each field's address with its X name, then runs two loops over it
// in the same order, so cookie i belongs to name i and its reply lands in that field. The filled
// struct is returned by value.
Atoms Atoms::intern(xcb_connection_t* c) {
  Atoms a;
  const std::pair<xcb_atom_t*, const char*> names[] = {
      {&a.xdnd_aware, "XdndAware"},        {&a.xdnd_enter, "XdndEnter"},
      {&a.xdnd_position, "XdndPosition"},  {&a.xdnd_status, "XdndStatus"},
      {&a.xdnd_leave, "XdndLeave"},        {&a.xdnd_drop, "XdndDrop"},
      {&a.xdnd_finished, "XdndFinished"},  {&a.xdnd_selection, "XdndSelection"},
      {&a.xdnd_type_list, "XdndTypeList"}, {&a.xdnd_action_copy, "XdndActionCopy"},
      {&a.uri_list, "text/uri-list"},      {&a.drop_property, "WEFTLINE_DROP"},
      {&a.net_wm_name, "_NET_WM_NAME"},    {&a.utf8_string, "UTF8_STRING"},
  };
  // All requests first, then all replies: one round trip.
  xcb_intern_atom_cookie_t cookies[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) {
    cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i].second)), names[i].second);
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // A failed request yields no reply, and its field becomes XCB_ATOM_NONE; the null error
    // pointer discards the details.
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
    *names[i].first = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  return a;
}

}  // namespace weftline_host_native
