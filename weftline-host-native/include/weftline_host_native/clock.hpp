// The editor's process-wide millisecond clock.
#pragma once

namespace weftline_host_native {

// Milliseconds since the first call in this process (monotonic).
double clock_ms() noexcept;

}  // namespace weftline_host_native
