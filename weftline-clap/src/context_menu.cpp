// "clap.context-menu": our items in the host's menu for a parameter (or for the whole editor),
// and the host's menu shown for a right click on a control. Main thread.
#include <cmath>

#include "weftline_clap/context_menu.hpp"
#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

enum Action : clap_id { RESET = 1, UNDO = 2, REDO = 3 };

const clap_host_context_menu_t* host_menu(const clap_host_t* host) {
  if (const auto* ext = host_extension<clap_host_context_menu_t>(host, CLAP_EXT_CONTEXT_MENU)) {
    return ext;
  }
  return host_extension<clap_host_context_menu_t>(host, CLAP_EXT_CONTEXT_MENU_COMPAT);
}

// What a target names: the whole editor, or a parameter the table has.
struct Target {
  bool known = false;
  bool param = false;
  uint32_t row = 0;
};

Target target_of(Instance& self, const clap_context_menu_target_t* target) {
  if (!target) return {};
  if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL) return {true, false, 0};
  if (target->kind != CLAP_CONTEXT_MENU_TARGET_KIND_PARAM) return {};
  const auto row = self.shared().ids.index(target->id);
  return row ? Target{true, true, *row} : Target{};
}

bool add_entry(const clap_context_menu_builder_t* builder, const char* label, bool enabled,
               clap_id action) {
  const clap_context_menu_entry_t entry{label, enabled, action};
  return builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY, &entry);
}

bool populate(const clap_plugin_t* plugin, const clap_context_menu_target_t* target,
              const clap_context_menu_builder_t* builder) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised() || !builder || !builder->add_item) return false;
    const Target t = target_of(self, target);
    if (!t.known) return false;
    // While the editor state is in use (a menu opened from inside a call) every item is offered.
    bool at_default = false, can_undo = true, can_redo = true;
    if (const auto state = self.main().editor.read()) {
      if (t.param) {
        at_default = state->model().value(t.row) == state->model().specs()[t.row].default_value;
      }
      can_undo = state->model().undo_stack().undo_count() > 0;
      can_redo = state->model().undo_stack().redo_count() > 0;
    }
    if (t.param && !add_entry(builder, "Reset to default", !at_default, RESET)) return false;
    return add_entry(builder, "Undo", can_undo, UNDO) && add_entry(builder, "Redo", can_redo, REDO);
  });
}

bool perform(const clap_plugin_t* plugin, const clap_context_menu_target_t* target,
             clap_id action) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return false;
    const Target t = target_of(self, target);
    if (!t.known) return false;
    {
      auto state = self.main().editor.write();
      if (!state) return false;
      switch (action) {
        case RESET:
          if (!t.param) return false;
          state->reset_to_default(t.row);
          break;
        case UNDO: state->undo(); break;
        case REDO: state->redo(); break;
        default: return false;
      }
    }
    self.main().request_flush_if_wanted(self.shared());
    return true;
  });
}

}  // namespace

bool host_offers_menus(const clap_host_t* host) {
  const auto* menu = host_menu(host);
  return menu && menu->popup && menu->can_popup && menu->can_popup(host);
}

void show_requested_menu(Instance& self) {
  MainThread& main = self.main();
  std::optional<weftline::HostUi::MenuRequest> request;
  {
    // Looked at first: a write at every tick would count as a change for the editor's next tick.
    if (auto state = main.editor.read(); !state || !state->host_ui().menu_requested()) return;
    auto state = main.editor.write();
    if (!state) return;
    request = state->host_ui().take_menu_request();
  }
  const auto* menu = host_menu(main.host);
  const auto id = request ? self.table()[request->param].id() : std::nullopt;
  if (!menu || !menu->popup || !id) return;
  // Window pixels: the click's logical position at the editor's zoom and the window's scale.
  const double pixels = static_cast<double>(main.zoom) * main.scale;
  const clap_context_menu_target_t target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, *id};
  menu->popup(main.host, &target, 0, static_cast<int32_t>(std::lround(request->x * pixels)),
              static_cast<int32_t>(std::lround(request->y * pixels)));
}

const clap_plugin_context_menu_t CONTEXT_MENU_EXTENSION{populate, perform};

}  // namespace weftline_clap
