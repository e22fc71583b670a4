// Reports from the plug-in to the host's log, or to standard error when the host has none.
#pragma once

#include <string_view>

#include "weftline_clap/abi.hpp"

namespace weftline_clap {

// Main thread only: queries the host's "clap.log" each time (never cached across instances).
void report(const clap_host_t* host, const char* plugin_id, clap_log_severity severity,
            std::string_view message) noexcept;

// One line on standard error: the plug-in id, ": " and the message.
void report_stderr(const char* plugin_id, std::string_view message) noexcept;

}  // namespace weftline_clap
