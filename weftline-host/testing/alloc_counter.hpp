// Counts heap allocations made while a scope is being watched (this test binary replaces new).
#pragma once

#include <atomic>
#include <cstddef>

namespace alloc_counter {

extern std::atomic<bool> watching;
extern std::atomic<std::size_t> count;

// Counts allocations of any thread while alive.
class Watch {
 public:
  Watch() {
    count = 0;
    watching = true;
  }
  ~Watch() { watching = false; }
  std::size_t allocations() const { return count.load(); }
};

// Allocations made while `body` ran.
template <class Body>
std::size_t allocations_during(Body&& body) {
  Watch watch;
  body();
  return watch.allocations();
}

}  // namespace alloc_counter
