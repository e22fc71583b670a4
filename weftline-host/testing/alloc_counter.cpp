// Replaces the global allocation functions to count what a watched scope allocates.
#include "alloc_counter.hpp"

#include <cstdlib>
#include <new>

namespace alloc_counter {
// Replaces operator new and delete over malloc and free, so that requests made while `watching` is
// set add up in `count`.
std::atomic<bool> watching{false};
std::atomic<std::size_t> count{0};
}  // namespace alloc_counter

namespace {
void* counted(std::size_t n) {
  // Counted before malloc runs, so a request that fails is counted too.
  if (alloc_counter::watching.load(std::memory_order_relaxed)) ++alloc_counter::count;
  // malloc(0) may return null, which would be taken for a failure; asking for 1 byte avoids that.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
