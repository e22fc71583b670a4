// polyzorbel edit: the editor in a window of its own through the project's host, without audio.
// The host loop runs the plug-in's timer and display descriptor; each parameter change the editor
// sends arrives through a parameter flush and is printed as a host would see it.
#include "edit_command.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include "weftline_host/embed.hpp"
#include "weftline_host/plugin.hpp"
#include "zorbel/params.hpp"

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
  if (!(o.scale >= 0.5 && o.scale <= 4.0)) {
    std::fprintf(stderr, "polyzorbel: --scale must be between 0.5 and 4\n");
    return 1;
  }
  auto lib = weftline_host::Library::open(o.plugin_path);
  if (!lib) {
    std::fprintf(stderr, "polyzorbel: %s\n", lib.error().c_str());
    return 1;
  }
  auto library = std::move(*lib);
  weftline_host::Host host;
  host.echo_logs = true;
  auto created = weftline_host::Plugin::create(*library, host);
  if (!created) {
    std::fprintf(stderr, "polyzorbel: %s\n", created.error().c_str());
    return 1;
  }
  auto plugin = std::move(*created);
  if (!plugin->init()) {
    std::fprintf(stderr, "polyzorbel: the plug-in failed to initialise\n");
    return 1;
  }
  if (o.preset) {
    weftline_host::EventList events;
    for (uint32_t row = 0; row < o.preset->size(); ++row) {
      if (const auto id = zorbel::PARAMS[row].id()) events.param(0, *id, (*o.preset)[row]);
    }
    plugin->flush(events.all(), nullptr);
  }

  const clap_plugin_gui_t* gui = plugin->gui();
  if (!gui || !gui->create(plugin->clap(), CLAP_WINDOW_API_X11, false) ||
      !gui->set_scale(plugin->clap(), o.scale)) {
    std::fprintf(stderr, "polyzorbel: the plug-in offers no X11 editor\n");
    return 1;
  }
  uint32_t width = 0, height = 0;
  gui->get_size(plugin->clap(), &width, &height);
  auto opened = weftline_host::HostWindow::open(width, height, "PolyZorbel");
  if (!opened) {
    std::fprintf(stderr, "polyzorbel: %s\n", opened.error().c_str());
    return 1;
  }
  auto window = std::move(*opened);
  const clap_window_t parent = window->clap();
  if (!gui->set_parent(plugin->clap(), &parent)) {
    std::fprintf(stderr, "polyzorbel: the editor did not open (see above)\n");
    return 1;
  }
  gui->show(plugin->clap());

  weftline_host::MainLoop loop(host, *plugin);
  loop.watch(window.get());
  int flushes = 0;
  while (!window->close_requested) {
    loop.step(16);
    if (host.flush_requests != flushes) {
      flushes = host.flush_requests;
      weftline_host::OutputEvents out;
      plugin->flush(nullptr, &out);
      for (const AnyEvent& e : out.events) print_event(*plugin, e);
    }
  }
  gui->destroy(plugin->clap());
  return 0;
}

}  // namespace polyzorbel
