// The host side a plug-in sees, recording every call.
#include "weftline_host/host.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace weftline_host {

// Static functions that match the C signatures of CLAP's host tables. A plug-in calls one with its
// clap_host_t, self() turns that into the owning Host, and the call is counted or appended to one
// of the Host's public lists. Host::extension hands out the tables built at the end of this
// struct, so a plug-in reaches the functions only for the extensions that Host offers.
struct HostCallbacks {
  // Works because the Host constructor stores `this` in host_data; it must be called only with the
  // clap_host_t of a living Host.
  static Host& self(const clap_host_t* h) { return *static_cast<Host*>(h->host_data); }

  // Null arguments are stopped here, because Host::extension passes the id straight to strcmp.
  static const void* get_extension(const clap_host_t* h, const char* id) {
    return (h && id) ? self(h).extension(id) : nullptr;
  }
  // Requests are only counted. No restart follows from here, so whoever drives the plug-in must
  // act on the counter.
  static void request_restart(const clap_host_t* h) { ++self(h).restart_requests; }
  static void request_process(const clap_host_t* h) { ++self(h).process_requests; }
  static void tail_changed(const clap_host_t* h) { ++self(h).tail_changes; }
  // The host's own item in every menu, as a DAW adds its automation entries.
  static bool menu_populate(const clap_host_t*, const clap_context_menu_target_t*,
                            const clap_context_menu_builder_t* builder) {
    // The entry lives on this stack frame, so a builder must copy what it wants to keep before
    // add_item returns, as the one in Plugin::menu_items does.
    const clap_context_menu_entry_t entry{"Show Automation", true, 1000};
    return builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY, &entry);
  }
  static bool menu_perform(const clap_host_t*, const clap_context_menu_target_t*, clap_id) {
    return true;
  }
  static bool menu_can_popup(const clap_host_t*) { return true; }
  static bool menu_popup(const clap_host_t* h, const clap_context_menu_target_t* target, int32_t,
                         int32_t x, int32_t y) {
    if (!target) return false;
    // Stores a copy of the target, since the plug-in's pointer need not outlive the call. The
    // screen index is dropped and no menu is shown.
    self(h).menu_popups.push_back({*target, x, y});
    return true;
  }
  static void request_callback(const clap_host_t* h) { ++self(h).callback_requests; }

  static void log(const clap_host_t* h, clap_log_severity severity, const char* msg) {
    Host& host = self(h);
    // std::string cannot be built from a null pointer, so a null message is stored as an empty
    // one.
    host.logs.push_back({severity, msg ? msg : ""});
    if (host.echo_logs) std::fprintf(stderr, "[plug-in log %d] %s\n", severity, msg ? msg : "");
  }

  static void rescan(const clap_host_t* h, clap_param_rescan_flags flags) {
    // Each call keeps its own entry, so both the order and the separate flag sets of several
    // rescans can be told apart.
    self(h).rescans.push_back(flags);
  }
  static void clear(const clap_host_t*, clap_id, clap_param_clear_flags) {}
  static void request_flush(const clap_host_t* h) { ++self(h).flush_requests; }

  // Ids come from a counter, not from the list size, so removing a timer does not free its id for
  // the next one. MainLoop keys its due times by id, and a newly registered timer therefore starts
  // a full period of its own.
  static bool register_timer(const clap_host_t* h, uint32_t period_ms, clap_id* id) {
    if (!id) return false;
    Host& host = self(h);
    *id = host.next_timer_++;
    host.timers.push_back({*id, period_ms});
    return true;
  }
  static bool unregister_timer(const clap_host_t* h, clap_id id) {
    auto& timers = self(h).timers;
    const auto it = std::find_if(timers.begin(), timers.end(), [&](auto& t) { return t.id == id; });
    // An unknown id, or one already unregistered, is refused and the list stays as it was.
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
  }

  static bool register_fd(const clap_host_t* h, int fd, uint32_t flags) {
    auto& fds = self(h).fds;
    // A descriptor may be listed once only: modify_fd and unregister_fd stop at the first match,
    // so a second entry would be left behind by them.
    if (fd < 0 || std::any_of(fds.begin(), fds.end(), [&](auto& f) { return f.fd == fd; }))
      return false;
    fds.push_back({fd, flags});
    return true;
  }
  static bool modify_fd(const clap_host_t* h, int fd, uint32_t flags) {
    for (auto& f : self(h).fds) {
      if (f.fd == fd) {
        f.flags = flags;
        return true;
      }
    }
    return false;
  }
  static bool unregister_fd(const clap_host_t* h, int fd) {
    auto& fds = self(h).fds;
    const auto it = std::find_if(fds.begin(), fds.end(), [&](auto& f) { return f.fd == fd; });
    if (it == fds.end()) return false;
    fds.erase(it);
    return true;
  }

  static void resize_hints_changed(const clap_host_t*) {}
  static bool request_resize(const clap_host_t* h, uint32_t width, uint32_t height) {
    Host& host = self(h);
    // Recorded before answering, so refused requests show up too. The answer is whatever
    // resize_answer holds at that moment.
    host.resize_requests.emplace_back(width, height);
    return host.resize_answer;
  }
  static bool request_show(const clap_host_t*) { return false; }
  static bool request_hide(const clap_host_t*) { return false; }
  static void closed(const clap_host_t*, bool) {}

  // Shared by the two callbacks below; `loaded` tells success from failure in the single list.
  // Null strings become empty ones.
  static void preset_report(const clap_host_t* h, uint32_t kind, const char* location,
                            const char* key, bool loaded, const char* msg) {
    self(h).preset_loads.push_back(
        {kind, location ? location : "", key ? key : "", loaded, msg ? msg : ""});
  }
  static void preset_error(const clap_host_t* h, uint32_t kind, const char* location,
                           const char* key, int32_t, const char* msg) {
    // The operating system's error number is not kept, only the message.
    preset_report(h, kind, location, key, false, msg);
  }
  static void preset_loaded(const clap_host_t* h, uint32_t kind, const char* location,
                            const char* key) {
    preset_report(h, kind, location, key, true, nullptr);
  }

  // The tables are filled by position, so the functions must stand in the order of the CLAP
  // struct's members. Being static, they outlive every Host, and a plug-in may keep the pointer it
  // got from get_extension.
  static constexpr clap_host_log_t LOG{log};
  static constexpr clap_host_tail_t TAIL{tail_changed};
  static constexpr clap_host_context_menu_t MENU{menu_populate, menu_perform, menu_can_popup,
                                                 menu_popup};
  static constexpr clap_host_preset_load_t PRESET_LOAD{preset_error, preset_loaded};
  static constexpr clap_host_params_t PARAMS{rescan, clear, request_flush};
  static constexpr clap_host_timer_support_t TIMER{register_timer, unregister_timer};
  static constexpr clap_host_posix_fd_support_t FD{register_fd, modify_fd, unregister_fd};
  static constexpr clap_host_gui_t GUI{resize_hints_changed, request_resize, request_show,
                                       request_hide, closed};
};

Host::Host(HostOffers offers) : offers_(offers) {
  // host_ carries the address of this object, so a Host must stay where it is for as long as a
  // plug-in holds the pointer.
  host_ = clap_host_t{CLAP_VERSION,
                      this,
                      "weftline-host",
                      "weftline",
                      "",
                      "0.1.7",
                      HostCallbacks::get_extension,
                      HostCallbacks::request_restart,
                      HostCallbacks::request_process,
                      HostCallbacks::request_callback};
}

// An extension that is switched off in offers_ yields null exactly like an unknown id, which lets
// a plug-in be run against a host that lacks it. The id must not be null.
const void* Host::extension(const char* id) const {
  if (offers_.log && std::strcmp(id, CLAP_EXT_LOG) == 0) return &HostCallbacks::LOG;
  if (offers_.params && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &HostCallbacks::PARAMS;
  if (offers_.timer && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &HostCallbacks::TIMER;
  if (offers_.gui && std::strcmp(id, CLAP_EXT_GUI) == 0) return &HostCallbacks::GUI;
  if (offers_.posix_fd && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
    return &HostCallbacks::FD;
  if (offers_.tail && std::strcmp(id, CLAP_EXT_TAIL) == 0) return &HostCallbacks::TAIL;
  if (offers_.context_menu && std::strcmp(id, CLAP_EXT_CONTEXT_MENU) == 0)
    return &HostCallbacks::MENU;
  if (offers_.preset_load && std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0)
    return &HostCallbacks::PRESET_LOAD;
  return nullptr;
}

bool Host::logged(clap_log_severity severity) const {
  return std::any_of(logs.begin(), logs.end(),
                     [&](const LogEntry& e) { return e.severity == severity; });
}

// Matches a substring, case included: "rate" is found in "sample rate changed". An empty text
// matches every message of that severity.
bool Host::logged(clap_log_severity severity, const std::string& text) const {
  return std::any_of(logs.begin(), logs.end(), [&](const LogEntry& e) {
    return e.severity == severity && e.message.find(text) != std::string::npos;
  });
}

}  // namespace weftline_host
