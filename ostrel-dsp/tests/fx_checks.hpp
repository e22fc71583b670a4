// Measurements and invariant checks shared by the effect kernel tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace ostrel_dsp::testing {

inline bool all_finite(std::span<const float> x) {
  for (float v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

inline float peak(std::span<const float> x) {
  float p = 0.0f;
  for (float v : x) p = std::fmax(p, std::fabs(v));
  return p;
}

inline double rms(std::span<const float> x) {
  if (x.empty()) return 0.0;
  double sum = 0.0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }

// A sine of the given frequency and amplitude, `frames` long, starting at phase 0.
inline std::vector<float> sine(double hz, double sample_rate, std::size_t frames,
                               double amplitude = 1.0) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / sample_rate));
  return x;
}

// Phase (radians) of a signal's component at `hz`, measured over the given span.
inline double phase_at(std::span<const float> x, double hz, double sample_rate,
                       std::size_t first_frame) {
  double re = 0.0;
  double im = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 2.0 * M_PI * hz * static_cast<double>(first_frame + i) / sample_rate;
    re += x[i] * std::sin(w);
    im += x[i] * std::cos(w);
  }
  return std::atan2(im, re);
}

// Wraps a phase difference into (-pi, pi].
inline double wrap(double radians) {
  while (radians > M_PI) radians -= 2.0 * M_PI;
  while (radians <= -M_PI) radians += 2.0 * M_PI;
  return radians;
}

// Runs a block kernel over two channels in chunks of 64 frames, in place.
template <class Kernel>
void run(Kernel& kernel, std::vector<float>& left, std::vector<float>& right) {
  for (std::size_t start = 0; start < left.size(); start += 64) {
    const std::size_t n = std::min<std::size_t>(64, left.size() - start);
    kernel.process_block(std::span<float>(left.data() + start, n),
                         std::span<float>(right.data() + start, n));
  }
}

}  // namespace ostrel_dsp::testing
