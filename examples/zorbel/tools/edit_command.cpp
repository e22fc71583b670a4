// polyzorbel edit: the editor in a window of its own through the project's host, without audio.
// The host loop runs the plug-in's timer and display descriptor; each parameter change the editor
// sends arrives through a parameter flush and is printed as a host would see it.
#include "edit_command.hpp"

#include <cstdio>

#include "tool_support.hpp"
#include "top_level_editor.hpp"
#include "weftline_host/embed.hpp"

namespace polyzorbel {
namespace {

using weftline_host::AnyEvent;

void print_event(const weftline_host::Plugin& plugin, const AnyEvent& event) {
  switch (event.header().type) {
    case CLAP_EVENT_PARAM_GESTURE_BEGIN:
    case CLAP_EVENT_PARAM_GESTURE_END: {
      const auto& g = event.as<clap_event_param_gesture_t>();
      const bool begin = event.header().type == CLAP_EVENT_PARAM_GESTURE_BEGIN;
      std::printf("%u %s\n", g.param_id, begin ? "gesture begin" : "gesture end");
      break;
    }
    case CLAP_EVENT_PARAM_VALUE: {
      const auto& v = event.as<clap_event_param_value_t>();
      const auto info = plugin.param_info(v.param_id - 1);
      const auto text = plugin.value_to_text(v.param_id, v.value);
      std::printf("%u %s = %g (%s)\n", v.param_id, info ? info->name : "?", v.value,
                  text ? text->c_str() : "?");
      break;
    }
    default:
      break;
  }
  std::fflush(stdout);
}

}  // namespace

int cmd_edit(const EditOptions& o) {
  Session session(o.plugin_path);
  weftline_host::Plugin& plugin = *session.plugin;
  if (o.preset) apply_values(plugin, *o.preset);
  auto editor = TopLevelEditor::open(plugin, o.scale);
  if (!editor) fail(editor.error());

  weftline_host::MainLoop loop(session.host, plugin);
  loop.watch((*editor)->window());
  int flushes = 0;
  while (!(*editor)->close_requested()) {
    loop.step(16);
    if (session.host.flush_requests != flushes) {
      flushes = session.host.flush_requests;
      weftline_host::OutputEvents out;
      plugin.flush(nullptr, &out);
      for (const AnyEvent& e : out.events) print_event(plugin, e);
    }
  }
  return 0;
}

}  // namespace polyzorbel
