// The X atoms the shell uses, interned once per connection.
#pragma once

#include <xcb/xcb.h>

namespace weftline_host_native {

struct Atoms {
  xcb_atom_t xdnd_aware = 0;
  xcb_atom_t xdnd_enter = 0;
  xcb_atom_t xdnd_position = 0;
  xcb_atom_t xdnd_status = 0;
  xcb_atom_t xdnd_leave = 0;
  xcb_atom_t xdnd_drop = 0;
  xcb_atom_t xdnd_finished = 0;
  xcb_atom_t xdnd_selection = 0;
  xcb_atom_t xdnd_type_list = 0;
  xcb_atom_t xdnd_action_copy = 0;
  xcb_atom_t uri_list = 0;
  xcb_atom_t drop_property = 0;
  xcb_atom_t net_wm_name = 0;
  xcb_atom_t utf8_string = 0;

  static Atoms intern(xcb_connection_t* c);
};

}  // namespace weftline_host_native
