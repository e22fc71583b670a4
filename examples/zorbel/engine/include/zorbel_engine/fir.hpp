// The oversampling FIR banks: an 85-tap minimum-phase low-pass that keeps 2x-rate signals inside
// the host band, either at the 2x rate (HostBandBank) or decimating to the host rate
// (DecimatorBank), on all lanes at once.
#pragma once

#include <array>

#include "zorbel_engine/lanes.hpp"

namespace zorbel_engine {

inline constexpr int FIR_TAPS = 85;

// h[0] multiplies the newest sample. DC gain 1; flat within 0.35 dB to 0.2 of the 2x rate, at
// least 86 dB down from the host Nyquist frequency (0.25) upwards; group delay ~4 steps near DC.
extern const std::array<float, FIR_TAPS> FIR_COEFFICIENTS;

// Sum of h[k] * rows[k] for k = 0..84, in four interleaved partial sums so the additions pipeline.
template <class T>
inline T fir_sum(const T* rows, const float* h) noexcept {
  T acc0{}, acc1{}, acc2{}, acc3{};
  int k = 0;
  for (; k + 4 <= FIR_TAPS; k += 4) {
    acc0 += rows[k] * h[k];
    acc1 += rows[k + 1] * h[k + 1];
    acc2 += rows[k + 2] * h[k + 2];
    acc3 += rows[k + 3] * h[k + 3];
  }
  for (; k < FIR_TAPS; ++k) acc0 += rows[k] * h[k];
  return (acc0 + acc1) + (acc2 + acc3);
}

// A history of N rows stored twice in a row, so the newest rows are always contiguous from the
// write position on. The write position moves down one row per pushed sample.
template <class T, int N>
struct FirHistory {
  std::array<T, 2 * N> rows{};
  int position = 0;

  void push(T x) noexcept {
    position = position == 0 ? N - 1 : position - 1;
    rows[position] = x;
    rows[position + N] = x;
  }
  const T* newest() const noexcept { return rows.data() + position; }
  void reset(int lane) noexcept {
    for (T& row : rows) put(row, lane, 0.0f);
  }
};

// Filters a 2x-rate signal without changing its rate, two samples (A, then B) per call.
template <class T>
struct HostBandBank {
  using Mask = typename LaneTypes<T>::Ints;
  FirHistory<T, FIR_TAPS + 1> history;

  // Lanes whose mask is set get the filtered values; the others keep their input. With no lane
  // set only the history moves.
  void process_pair(T& a, T& b, Mask mask, const float* h) noexcept {  // audio thread
    history.push(a);
    history.push(b);
    if (!any_lane(mask)) return;
    const T* rows = history.newest();
    const T filtered_b = fir_sum(rows, h);
    const T filtered_a = fir_sum(rows + 1, h);
    a = mask ? filtered_a : a;
    b = mask ? filtered_b : b;
  }
  void reset(int lane) noexcept { history.reset(lane); }
};

// Filters a 2x-rate signal and keeps the second sample of each pair: the host-rate output.
template <class T>
struct DecimatorBank {
  FirHistory<T, FIR_TAPS> history;

  T process(T a, T b, const float* h) noexcept {  // audio thread
    history.push(a);
    history.push(b);
    return fir_sum(history.newest(), h);
  }
  void reset(int lane) noexcept { history.reset(lane); }
};

}  // namespace zorbel_engine
