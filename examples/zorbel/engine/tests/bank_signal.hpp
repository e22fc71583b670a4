// Test helpers for the path bank: driving a bank the way the engine does, and measurements of
// rendered signals (pitch, spectrum, bounds).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "zorbel_engine/bank.hpp"

namespace bank_signal {

using zorbel_engine::PathPanel;

inline constexpr int TICK = 32;  // host samples per control tick

// What the engine hands one lane at every tick.
struct LaneSetup {
  PathPanel panel;
  double pitch_oct = 2.75;  // key 69 (A4) at 8': (69 - 36) / 12
  double vco2_mod_oct = 0.0;
  double cutoff_vib_oct = 0.0;
  double env = 0.0;
  double amp = 1.0;
};

inline double key_pitch(int key) { return (key - 36) / 12.0; }

// Renders n host samples of every lane, with one control call per lane every 32 samples.
template <class Bank>
std::vector<std::vector<float>> render(Bank& bank, const std::vector<LaneSetup>& lanes, int n) {
  std::vector<std::vector<float>> out(lanes.size(), std::vector<float>(static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    if (i % TICK == 0) {
      for (size_t lane = 0; lane < lanes.size(); ++lane) {
        const LaneSetup& s = lanes[lane];
        bank.control(static_cast<int>(lane), s.panel, s.pitch_oct, s.vco2_mod_oct, s.cutoff_vib_oct,
                     s.env, s.amp);
      }
    }
    const auto samples = bank.render();
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
      out[lane][static_cast<size_t>(i)] = zorbel_engine::get(samples, static_cast<int>(lane));
    }
  }
  return out;
}

// One lane of a four-lane bank, the other lanes playing the same setup.
inline std::vector<float> render_one(double rate, const LaneSetup& setup, int n) {
  zorbel_engine::PathBank bank(rate);
  return render(bank, std::vector<LaneSetup>(4, setup), n)[0];
}

// Fundamental from rising zero crossings, linearly interpolated; from sample `skip` on.
inline double zero_crossing_hz(const std::vector<float>& x, double rate, size_t skip) {
  double first = -1.0, last = -1.0;
  int count = 0;
  for (size_t i = std::max<size_t>(skip, 1); i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++count;
    }
  }
  return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

inline bool all_finite(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

inline float peak(const std::vector<float>& x, size_t skip = 0) {
  float p = 0.0f;
  for (size_t i = skip; i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// Magnitude spectrum (dB, 0 dB = the largest bin) of n = 2^k samples from `start`, with a
// four-term Blackman-Harris window (side lobes below -92 dB).
inline std::vector<double> spectrum_db(const std::vector<float>& x, size_t start, size_t n) {
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double w =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = w * x[start + i];
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> db(n / 2);
  double top = 1e-300;
  for (size_t i = 0; i < n / 2; ++i) top = std::max(top, std::abs(a[i]));
  for (size_t i = 0; i < n / 2; ++i) db[i] = 20.0 * std::log10(std::abs(a[i]) / top + 1e-30);
  return db;
}

}  // namespace bank_signal
