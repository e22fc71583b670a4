// Flush-to-zero and denormals-are-zero for the span of one audio callback.
#pragma once

#include <xmmintrin.h>

namespace weftline_shell {

// Decaying filters and effect tails must not fall into denormal arithmetic. The mode is local to the
// calling thread and restored on every path out of the scope.
class DenormalGuard {
 public:
  DenormalGuard() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | FTZ | DAZ); }
  ~DenormalGuard() { _mm_setcsr(saved_); }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

  static constexpr unsigned FTZ = 0x8000;
  static constexpr unsigned DAZ = 0x0040;

 private:
  unsigned saved_;
};

}  // namespace weftline_shell
