// Reports from the plug-in to the host's log, or to standard error.
#include "weftline_clap/report.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace weftline_clap {

void report_stderr(const char* plugin_id, std::string_view message) noexcept {
  std::fprintf(stderr, "%s: %.*s\n", plugin_id ? plugin_id : "?", static_cast<int>(message.size()),
               message.data());
}

void report(const clap_host_t* host, const char* plugin_id, clap_log_severity severity,
            std::string_view message) noexcept {
  const clap_host_log_t* log = nullptr;
  if (host && host->get_extension) {
    log = static_cast<const clap_host_log_t*>(host->get_extension(host, CLAP_EXT_LOG));
  }
  if (!log || !log->log) {
    report_stderr(plugin_id, message);
    return;
  }
  // Short reports (all of the audio thread's) are terminated on the stack, so reporting a failed
  // process call allocates nothing.
  char buffer[512];
  if (message.size() < sizeof buffer) {
    std::memcpy(buffer, message.data(), message.size());
    buffer[message.size()] = '\0';
    log->log(host, severity, buffer);
    return;
  }
  try {
    const std::string text(message);
    log->log(host, severity, text.c_str());
  } catch (...) {
    report_stderr(plugin_id, message);
  }
}

}  // namespace weftline_clap
