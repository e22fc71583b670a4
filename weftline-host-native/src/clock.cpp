// The editor's process-wide millisecond clock.
#include "weftline_host_native/clock.hpp"

#include <ctime>

namespace weftline_host_native {
namespace {

// Reads the monotonic clock and reports milliseconds since the first clock_ms call, so setting the
// system time does not shift it.
double monotonic_s() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

double clock_ms() noexcept {
  static const double start = monotonic_s();
  return (monotonic_s() - start) * 1000.0;
}

}  // namespace weftline_host_native
