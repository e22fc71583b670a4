// Measurements of a rendered note for the tests that listen to the plug-in: where it starts, its
// level and its fundamental over a stretch of frames.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

namespace signal_measure {

// The first frame louder than `threshold`; the length when there is none.
inline std::size_t onset(std::span<const float> x, float threshold = 1e-4f) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) > threshold) return i;
  }
  return x.size();
}

// RMS level of frames [from, to) in dBFS.
inline double level_db(std::span<const float> x, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to && i < x.size(); ++i) sum += double{x[i]} * x[i];
  return 10.0 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

// Fundamental of frames [from, to) from its upward zero crossings, interpolated.
inline double pitch_hz(std::span<const float> x, double rate, std::size_t from, std::size_t to) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to && i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

}  // namespace signal_measure
