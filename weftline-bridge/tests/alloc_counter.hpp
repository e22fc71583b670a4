// Counts heap allocations made by the current thread, to prove a path allocates nothing.
#pragma once

#include <cstddef>

namespace weftline_bridge_test {

std::size_t allocations() noexcept;

// Allocations made while `body` ran.
template <class Body>
std::size_t allocations_during(Body&& body) {
  const std::size_t before = allocations();
  body();
  return allocations() - before;
}

}  // namespace weftline_bridge_test
