// "clap.gui" and "clap.timer-support". The embedded editor is not built yet: the extension answers
// that no window API is supported, so hosts offer no editor; the timer keeps the values in step
// and asks the host to collect editor changes while it is not processing.
#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

bool no_api(const clap_plugin_t*, const char*, bool) { return false; }
bool no_preferred(const clap_plugin_t*, const char**, bool*) { return false; }
bool no_create(const clap_plugin_t* plugin, const char*, bool) {
  return guarded(plugin, false, [](Instance& self) {
    self.report(CLAP_LOG_ERROR, "this build has no editor");
    return false;
  });
}
void no_destroy(const clap_plugin_t*) {}
bool no_scale(const clap_plugin_t*, double) { return false; }
bool no_size(const clap_plugin_t*, uint32_t*, uint32_t*) { return false; }
bool no_resize(const clap_plugin_t*) { return false; }
bool no_hints(const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; }
bool no_set_size(const clap_plugin_t*, uint32_t, uint32_t) { return false; }
bool no_window(const clap_plugin_t*, const clap_window_t*) { return false; }
void no_title(const clap_plugin_t*, const char*) {}
bool no_show(const clap_plugin_t*) { return false; }

void on_timer(const clap_plugin_t* plugin, clap_id) {
  guarded(plugin, false, [](Instance& self) {
    if (!self.initialised()) return false;
    self.main().pump();
    self.main().request_flush_if_wanted(self.shared());
    return true;
  });
}

}  // namespace

const clap_plugin_gui_t GUI_EXTENSION{no_api,      no_preferred, no_create, no_destroy, no_scale,
                                      no_size,     no_resize,    no_hints,  no_size,    no_set_size,
                                      no_window,   no_window,    no_title,  no_show,    no_show};
const clap_plugin_timer_support_t TIMER_EXTENSION{on_timer};

}  // namespace weftline_clap
