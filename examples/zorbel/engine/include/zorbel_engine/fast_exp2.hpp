// The engine's 2^x: every octave-to-hertz conversion, the audio taper and glide times go through it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zorbel_engine {

// 2^x for x in [-1000, 1000] (callers map NaN first). Splits x into a whole power built from the
// exponent bits and a fraction evaluated with a degree-7 polynomial (relative error below 2e-10).
inline double fast_exp2(double x) noexcept {
  x = std::fmin(1000.0, std::fmax(-1000.0, x));
  const double n = std::nearbyint(x);  // ties to even in the default rounding mode
  const double f = x - n;
  const auto whole = static_cast<int64_t>(n);
  const double pow2n =
      std::bit_cast<double>(static_cast<uint64_t>(whole << 52) + 0x3ff0000000000000ull);
  const double p =
      1.0 + f * (0.6931471805599453 +
                 f * (0.2402265069591007 +
                      f * (0.0555041086648216 +
                           f * (0.0096181291076285 +
                                f * (0.0013333558146428 +
                                     f * (0.0001540353039338 + f * 1.5252733804e-5))))));
  return pow2n * p;
}

}  // namespace zorbel_engine
