// "clap.gui" and "clap.timer-support": the editor embedded in the host's X11 window, sized by the
// faceplate, a zoom step and the host's scale, and driven by a 16 ms host timer while it is open.
#include <cmath>
#include <cstring>
#include <string>

#include "weftline_clap/badge.hpp"
#include "weftline_clap/context_menu.hpp"
#include "weftline_clap/instance.hpp"
#include "weftline_clap/report.hpp"
#include "weftline_host_native/editor_view.hpp"
#include "weftline_host_native/preset_io.hpp"
#include "weftline_host_native/zoom.hpp"
#include "weftline_shell/editor_setup.hpp"

namespace weftline_clap {
namespace {

namespace native = weftline_host_native;

// Keeps the editor window in step with the host. The gui callbacks that need the instance go
// through on_main, which hands them the MainThread where zoom, scale, window and timer live.
// size_of turns a zoom into pixels and snapped_zoom turns pixels back into a zoom, so the size
// calls agree with each other. set_parent opens the window and asks for the timer, on_timer then
// drives window, menus and flush requests, and close_editor takes it all down again.
constexpr uint32_t TIMER_PERIOD_MS = 16;

bool is_x11(const char* api) { return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0; }

native::PixelSize size_of(const MainThread& main, float zoom) {
  return native::pixel_size(main.layout->width, main.layout->height, zoom, main.scale);
}

// The zoom step for a proposed pixel size at the current scale.
float snapped_zoom(const MainThread& main, uint32_t width, uint32_t height) {
  // The host speaks in physical pixels and the layout in unscaled units, so the scale is divided
  // out first: a proposed width of 1600 at scale 2 is looked up as 800.
  return native::zoom_for_size(main.layout->width, main.layout->height, width / main.scale,
                               height / main.scale);
}

// Runs `fn` on an initialised instance; before init every callback fails.
template <typename Fn>
bool on_main(const clap_plugin_t* plugin, Fn&& fn) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.gui called before init");
      return false;
    }
    return fn(self, self.main());
  });
}

bool is_api_supported(const clap_plugin_t*, const char* api, bool is_floating) {
  return is_x11(api) && !is_floating;
}

bool get_preferred_api(const clap_plugin_t*, const char** api, bool* is_floating) {
  if (!api || !is_floating) return false;
  *api = CLAP_WINDOW_API_X11;
  *is_floating = false;
  return true;
}

// The window itself is made in set_parent.
bool create(const clap_plugin_t*, const char* api, bool is_floating) {
  return is_x11(api) && !is_floating;
}

// Shares close_editor with the instance's own destruction, so a host may skip this call and the
// timer is still given back.
void destroy(const clap_plugin_t* plugin) {
  on_main(plugin, [](Instance& self, MainThread& main) {
    main.close_editor(self.shared());
    return true;
  });
}

bool set_scale(const clap_plugin_t* plugin, double scale) {
  return on_main(plugin, [&](Instance& self, MainThread& main) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative scales; infinity needs the second test. snapped_zoom
    // divides by this value.
    if (!(scale > 0.0) || !std::isfinite(scale)) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "set_scale needs a positive scale");
      return false;
    }
    main.scale = scale;
    return true;
  });
}

bool get_size(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) {
  return on_main(plugin, [&](Instance&, MainThread& main) {
    if (!width || !height) return false;
    const native::PixelSize size = size_of(main, main.zoom);
    *width = size.width;
    *height = size.height;
    return true;
  });
}

bool can_resize(const clap_plugin_t*) { return true; }

// The two layout sides are given as the aspect ratio, rounded because the hint takes whole
// numbers. The host can resize in both directions as long as it keeps that ratio.
bool get_resize_hints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) {
  return on_main(plugin, [&](Instance&, MainThread& main) {
    if (!hints) return false;
    *hints = clap_gui_resize_hints_t{true, true, true, uint32_t(std::lround(main.layout->width)),
                                     uint32_t(std::lround(main.layout->height))};
    return true;
  });
}

// Answers with the size of the zoom step found for the proposal and leaves main.zoom alone, so a
// host can ask repeatedly while the user drags an edge.
bool adjust_size(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) {
  return on_main(plugin, [&](Instance&, MainThread& main) {
    if (!width || !height) return false;
    const native::PixelSize size = size_of(main, snapped_zoom(main, *width, *height));
    *width = size.width;
    *height = size.height;
    return true;
  });
}

bool set_size(const clap_plugin_t* plugin, uint32_t width, uint32_t height) {
  return on_main(plugin, [&](Instance&, MainThread& main) {
    // Stored even when no window exists yet, since set_parent passes main.zoom to the window it
    // opens. get_size reports the size of this step, which can differ from the width and height
    // given here.
    main.zoom = snapped_zoom(main, width, height);
    if (main.window) main.window->set_zoom(main.zoom);
    return true;
  });
}

bool set_parent(const clap_plugin_t* plugin, const clap_window_t* window) {
  return on_main(plugin, [&](Instance& self, MainThread& main) {
    // A window without an api name is accepted and its handle is read as X11; one that names
    // another api is refused.
    if (!window || (window->api && !is_x11(window->api))) {
      self.report(CLAP_LOG_ERROR, "host window has no usable handle");
      return false;
    }
    native::WindowDescription description;
    description.title = self.product().clap_name;
    description.base_width = main.layout->width;
    description.base_height = main.layout->height;
    description.zoom = main.zoom;
    description.scale = main.scale;
    // The callback holds a reference to the instance, so the window must not outlive it. The
    // window belongs to MainThread, which the instance owns, and close_editor drops it before
    // that.
    description.x_error = [&self](const std::string& message) {
      self.report(CLAP_LOG_ERROR, message);
    };
    auto opened = native::open_embedded(
        window->x11, description,
        native::editor_view(main.editor, weftline_shell::faceplate_maker(*self.product().info)));
    // Nothing in main has been touched at this point, so a failed open leaves an earlier window,
    // its descriptor and the timer as they were. The detailed reason goes to stderr and the host
    // log gets the short text.
    if (!opened) {
      report_stderr(self.product().id, "could not open the editor: " + opened.error());
      self.report(CLAP_LOG_ERROR, "could not open the editor window");
      return false;
    }
    native::EmbeddedWindow& opened_window = *opened;
    opened_window.set_badge(badge_text(self.product().info->version));
    main.unregister_fd();  // a replaced window takes its descriptor with it
    main.window.emplace(std::move(opened_window));
    // Follows the emplace so that the registration concerns the window just stored and not the one
    // it replaced.
    main.register_fd();
    // Preset files are picked in the desktop's dialogs, kept above the host's window.
    if (auto state = main.editor.write()) {
      state->set_preset_io(
          std::make_shared<native::NativePresetIo>(static_cast<uint32_t>(window->x11)));
      state->host_ui().set_menus_offered(host_offers_menus(main.host));
    }
    // A second set_parent keeps the timer it already has. The id is stored on success alone, so
    // after a refusal main.timer stays empty and the next set_parent tries again.
    if (!main.timer) {
      const auto* timers =
          host_extension<clap_host_timer_support_t>(main.host, CLAP_EXT_TIMER_SUPPORT);
      clap_id id = CLAP_INVALID_ID;
      if (timers && timers->register_timer &&
          timers->register_timer(main.host, TIMER_PERIOD_MS, &id)) {
        main.timer = id;
      }
    }
    return true;
  });
}

// They concern floating windows only.
bool set_transient(const clap_plugin_t*, const clap_window_t*) { return true; }
void suggest_title(const clap_plugin_t*, const char*) {}

bool show(const clap_plugin_t* plugin) {
  return on_main(plugin, [](Instance&, MainThread& main) {
    if (main.window) main.window->show();
    return true;
  });
}

bool hide(const clap_plugin_t* plugin) {
  return on_main(plugin, [](Instance&, MainThread& main) {
    if (main.window) main.window->hide();
    return true;
  });
}

// The timer id goes unused because set_parent keeps one timer at most. The editor state is pumped
// first, by the window or directly, so that the menu and flush checks after it see what that
// brought in.
void on_timer(const clap_plugin_t* plugin, clap_id) {
  guarded(plugin, false, [](Instance& self) {
    if (!self.initialised()) return false;
    MainThread& main = self.main();
    // An open window's tick pumps the editor state itself.
    if (main.window && main.window->open()) {
      main.window->tick(main.fd >= 0);
    } else {
      main.pump();
    }
    show_requested_menu(self);
    main.request_flush_if_wanted(self.shared());
    return true;
  });
}

}  // namespace

// Called from the gui's destroy and from the instance's destruction, possibly one after the other;
// the second call finds no timer and no window. Timer and descriptor go before the window, so the
// host holds no registration for a window that is gone.
void MainThread::close_editor(const Shared& shared) {
  if (timer) {
    const auto* timers = host_extension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    if (timers && timers->unregister_timer) timers->unregister_timer(host, *timer);
    timer.reset();
  }
  unregister_fd();
  window.reset();
  // With no editor open the log keeps nothing for a view, and a dialog still open goes with it.
  if (auto state = editor.write()) {
    state->close_view();
    state->set_preset_io(nullptr);
    state->host_ui().set_menus_offered(false);
  }
  // With the timer gone no further tick would look for pending edits, so the last ones are
  // announced to the host here. The write access taken above has ended by now, which matters
  // because this call asks for its own.
  request_flush_if_wanted(shared);
}

const clap_plugin_gui_t GUI_EXTENSION{
    is_api_supported, get_preferred_api, create,           destroy,     set_scale,
    get_size,         can_resize,        get_resize_hints, adjust_size, set_size,
    set_parent,       set_transient,     suggest_title,    show,        hide};
const clap_plugin_timer_support_t TIMER_EXTENSION{on_timer};

}  // namespace weftline_clap
