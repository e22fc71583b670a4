// The host side a plug-in sees: clap_host with "clap.log", "clap.params", "clap.timer-support",
// "clap.gui" and "clap.preset-load", recording every call so that tests and tools can inspect what the plug-in asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "weftline_clap/abi.hpp"

namespace weftline_host {

struct LogEntry {
  clap_log_severity severity;
  std::string message;
};

// One answer of the plug-in to a preset-load request.
struct PresetLoadReport {
  uint32_t location_kind;
  std::string location;  // empty for none
  std::string load_key;  // empty for none
  bool loaded;           // false: on_error
  std::string message;   // on_error's text
};

struct TimerRegistration {
  clap_id id;
  uint32_t period_ms;
};

struct FdRegistration {
  int fd;
  uint32_t flags;
};

// Which host extensions are offered; a plug-in must cope with any of them missing.
struct HostOffers {
  bool log = true;
  bool params = true;
  bool timer = true;
  bool gui = true;
  bool posix_fd = true;
  bool preset_load = true;
  bool tail = true;
  bool context_menu = true;
};

// A menu the plug-in asked the host to show.
struct MenuPopup {
  clap_context_menu_target_t target;
  int32_t x, y;
};

class Host {
 public:
  explicit Host(HostOffers offers = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const clap_host_t* clap() const noexcept { return &host_; }

  // ---- what the plug-in did ----
  std::vector<LogEntry> logs;
  std::vector<uint32_t> rescans;  // flags of each clap.params rescan
  int flush_requests = 0;
  int restart_requests = 0;
  int process_requests = 0;
  int callback_requests = 0;
  std::atomic<int> tail_changes{0};  // clap.tail changed: from the audio thread
  std::vector<MenuPopup> menu_popups;
  std::vector<TimerRegistration> timers;  // currently registered
  std::vector<FdRegistration> fds;        // currently registered
  std::vector<std::pair<uint32_t, uint32_t>> resize_requests;
  std::vector<PresetLoadReport> preset_loads;
  bool echo_logs = false;  // also print log entries on stderr

  // ---- how the host answers ----
  bool resize_answer = true;

  bool logged(clap_log_severity severity) const;
  bool logged(clap_log_severity severity, const std::string& text) const;

 private:
  const void* extension(const char* id) const;

  HostOffers offers_;
  clap_host_t host_{};
  clap_id next_timer_ = 1;

  friend struct HostCallbacks;
};

}  // namespace weftline_host
