// The host's context menu: whether the host can show one, and showing the one a right click on a
// control asked for. Main thread.
#pragma once

#include "weftline_clap/abi.hpp"

namespace weftline_clap {

class Instance;

bool host_offers_menus(const clap_host_t* host);
// Shows the host's menu for the parameter of the control the editor's last right click hit, if
// it asked for one. Called after input was handled (descriptor dispatch, timer tick), never from
// inside it: a host's menu may run a loop of its own and call us back.
void show_requested_menu(Instance& self);

extern const clap_plugin_context_menu_t CONTEXT_MENU_EXTENSION;

}  // namespace weftline_clap
