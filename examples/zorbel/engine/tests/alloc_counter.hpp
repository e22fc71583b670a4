// Counts heap allocations made by the current thread, to prove an audio path allocates nothing.
// One counter for the whole zorbel_engine_tests binary: include this header, do not redefine new.
#pragma once

#include <cstddef>

namespace zorbel_engine_test {

std::size_t allocations() noexcept;

// Allocations made while `body` ran.
template <class Body>
std::size_t allocations_during(Body&& body) {
  const std::size_t before = allocations();
  body();
  return allocations() - before;
}

}  // namespace zorbel_engine_test
