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

// Sum of h[k] * rows[k] for k = 0..84, in four interleaved partial sums so the additions
// pipeline. H is float (one table for every lane) or the lane type (the table spread per lane,
// which saves a broadcast per tap).
template <class T, class H>
inline T fir_sum(const T* rows, const H* h) noexcept {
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

// The sums for the newest row (b) and the one before it (a) in one pass: the same values as two
// fir_sum calls, sharing the loads.
template <class T, class H>
inline void fir_sum_pair(const T* rows, const H* h, T& a, T& b) noexcept {
  T b0{}, b1{}, b2{}, b3{}, a0{}, a1{}, a2{}, a3{};
  int k = 0;
  for (; k + 4 <= FIR_TAPS; k += 4) {
    b0 += rows[k] * h[k];
    a0 += rows[k + 1] * h[k];
    b1 += rows[k + 1] * h[k + 1];
    a1 += rows[k + 2] * h[k + 1];
    b2 += rows[k + 2] * h[k + 2];
    a2 += rows[k + 3] * h[k + 2];
    b3 += rows[k + 3] * h[k + 3];
    a3 += rows[k + 4] * h[k + 3];
  }
  for (; k < FIR_TAPS; ++k) {
    b0 += rows[k] * h[k];
    a0 += rows[k + 1] * h[k];
  }
  b = (b0 + b1) + (b2 + b3);
  a = (a0 + a1) + (a2 + a3);
}

// ---- two rows per operation ----------------------------------------------------------------
// The same sums with 8-wide vectors holding two consecutive rows of four lanes. Every lane sees
// the same products added in the same order, so the results are bit-identical to the forms
// above; compiled for AVX they take half the operations.

using WideLanes = Lanes8;
using WideLanesUnaligned = float __attribute__((vector_size(32), aligned(16), may_alias));

// Rows p[0] and p[1] as one 8-wide value (no 8-wide values cross a call: that needs AVX's ABI).
inline const WideLanesUnaligned* two_rows(const Lanes* p) noexcept {
  return reinterpret_cast<const WideLanesUnaligned*>(p);
}

// The two newest rows were stored a moment ago as 16-byte rows; an 8-wide load across them would
// wait for the stores to complete, so the wide forms take them from registers instead.

// fir_sum_pair: the low half of each accumulator sums for b, the high half for a. hw holds every
// tap in all eight places; new_b and new_a are rows[0] and rows[1].
[[gnu::always_inline]] inline void fir_sum_pair_wide(const Lanes* rows, const WideLanes* hw,
                                                     Lanes new_a, Lanes new_b, Lanes& a,
                                                     Lanes& b) noexcept {
  WideLanes acc0{}, acc1{}, acc2{}, acc3{};
  acc0 += __builtin_shufflevector(new_b, new_a, 0, 1, 2, 3, 4, 5, 6, 7) * hw[0];
  acc1 += __builtin_shufflevector(new_a, rows[2], 0, 1, 2, 3, 4, 5, 6, 7) * hw[1];
  acc2 += *two_rows(rows + 2) * hw[2];
  acc3 += *two_rows(rows + 3) * hw[3];
  int k = 4;
#pragma GCC unroll 24
  for (; k + 4 <= FIR_TAPS; k += 4) {
    acc0 += *two_rows(rows + k) * hw[k];
    acc1 += *two_rows(rows + k + 1) * hw[k + 1];
    acc2 += *two_rows(rows + k + 2) * hw[k + 2];
    acc3 += *two_rows(rows + k + 3) * hw[k + 3];
  }
  for (; k < FIR_TAPS; ++k) acc0 += *two_rows(rows + k) * hw[k];
  const WideLanes sum = (acc0 + acc1) + (acc2 + acc3);
  b = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
  a = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
}

// fir_sum: partial sums 0 and 1 share the first accumulator, 2 and 3 the second.
[[gnu::always_inline]] inline Lanes fir_sum_wide(const Lanes* rows, const Lanes* h, Lanes new_a,
                                                 Lanes new_b) noexcept {
  WideLanes acc01{}, acc23{};
  acc01 += __builtin_shufflevector(new_b, new_a, 0, 1, 2, 3, 4, 5, 6, 7) * *two_rows(h);
  acc23 += *two_rows(rows + 2) * *two_rows(h + 2);
  int k = 4;
#pragma GCC unroll 24
  for (; k + 4 <= FIR_TAPS; k += 4) {
    acc01 += *two_rows(rows + k) * *two_rows(h + k);
    acc23 += *two_rows(rows + k + 2) * *two_rows(h + k + 2);
  }
  Lanes acc0 = __builtin_shufflevector(acc01, acc01, 0, 1, 2, 3);
  for (; k < FIR_TAPS; ++k) acc0 += rows[k] * h[k];
  return (acc0 + __builtin_shufflevector(acc01, acc01, 4, 5, 6, 7)) +
         (__builtin_shufflevector(acc23, acc23, 0, 1, 2, 3) +
          __builtin_shufflevector(acc23, acc23, 4, 5, 6, 7));
}

// ---- four rows per operation ---------------------------------------------------------------
// With 16-wide vectors (AVX-512F) one accumulator holds all four partial sums, a quarter each:
// quarter j of a value read at row k is row k + j, and quarter j of the table entry for k is
// tap k + j, so each quarter adds the same products in the same order as partial sum j above.

using QuadRowsUnaligned = float __attribute__((vector_size(64), aligned(16), may_alias));

inline const QuadRowsUnaligned* four_rows(const Lanes* p) noexcept {
  return reinterpret_cast<const QuadRowsUnaligned*>(p);
}

inline constexpr int FIR_QUADS = FIR_TAPS / 4;  // 21 groups of four taps; tap 84 is left over
// The four-row kernels add exactly one left-over tap (the last) to partial sum 0.
static_assert(FIR_TAPS == 4 * FIR_QUADS + 1, "four-row FIR kernels assume 4k + 1 taps");

// Taps 4i..4i+3 over the quarters of quads[i], and every tap over four lanes for the last one.
struct QuadTaps {
  const Lanes16* quads;
  const Lanes* taps;
};

// The four partial sums of a four-row accumulator added as the two- and one-row forms add them,
// with the left-over tap (rows[84]) in partial sum 0.
[[gnu::always_inline]] inline Lanes quad_total(Lanes16 acc, Lanes last) noexcept {
  const Lanes s0 = __builtin_shufflevector(acc, acc, 0, 1, 2, 3) + last;
  return (s0 + __builtin_shufflevector(acc, acc, 4, 5, 6, 7)) +
         (__builtin_shufflevector(acc, acc, 8, 9, 10, 11) +
          __builtin_shufflevector(acc, acc, 12, 13, 14, 15));
}

// fir_sum_pair of k histories at once, so that each coefficient load serves all of them. rows[j]
// is the newest row of history j; its rows 0 and 1 (new_b[j], new_a[j]) come from registers, as in
// the two-row form.
template <int K>
[[gnu::always_inline]] inline void fir_sum_pairs_quad(const Lanes* const* rows, QuadTaps h,
                                                      const Lanes* new_a, const Lanes* new_b,
                                                      Lanes* a, Lanes* b) noexcept {
  Lanes16 acc_b[K], acc_a[K];
#pragma GCC unroll 16
  for (int j = 0; j < K; ++j) {
    const Lanes* r = rows[j];
    const Lanes8 r01 = __builtin_shufflevector(new_b[j], new_a[j], 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes8 r12 = __builtin_shufflevector(new_a[j], r[2], 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes8 r23 = *two_rows(r + 2);
    const Lanes8 r34 = *two_rows(r + 3);
    acc_b[j] = Lanes16{};
    acc_a[j] = Lanes16{};
    acc_b[j] +=
        __builtin_shufflevector(r01, r23, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) *
        h.quads[0];
    acc_a[j] +=
        __builtin_shufflevector(r12, r34, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) *
        h.quads[0];
  }
#pragma GCC unroll 24
  for (int i = 1; i < FIR_QUADS; ++i) {
    const Lanes16 c = h.quads[i];
#pragma GCC unroll 16
    for (int j = 0; j < K; ++j) {
      acc_b[j] += *four_rows(rows[j] + 4 * i) * c;
      acc_a[j] += *four_rows(rows[j] + 4 * i + 1) * c;
    }
  }
  const Lanes last = h.taps[FIR_TAPS - 1];
#pragma GCC unroll 16
  for (int j = 0; j < K; ++j) {
    b[j] = quad_total(acc_b[j], rows[j][FIR_TAPS - 1] * last);
    a[j] = quad_total(acc_a[j], rows[j][FIR_TAPS] * last);
  }
}

// fir_sum of k histories at once, the same way.
template <int K>
[[gnu::always_inline]] inline void fir_sums_quad(const Lanes* const* rows, QuadTaps h,
                                                 const Lanes* new_a, const Lanes* new_b,
                                                 Lanes* out) noexcept {
  Lanes16 acc[K];
#pragma GCC unroll 16
  for (int j = 0; j < K; ++j) {
    const Lanes8 r01 = __builtin_shufflevector(new_b[j], new_a[j], 0, 1, 2, 3, 4, 5, 6, 7);
    acc[j] = Lanes16{};
    acc[j] += __builtin_shufflevector(r01, *two_rows(rows[j] + 2), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                      11, 12, 13, 14, 15) *
              h.quads[0];
  }
#pragma GCC unroll 24
  for (int i = 1; i < FIR_QUADS; ++i) {
    const Lanes16 c = h.quads[i];
#pragma GCC unroll 16
    for (int j = 0; j < K; ++j) acc[j] += *four_rows(rows[j] + 4 * i) * c;
  }
#pragma GCC unroll 16
  for (int j = 0; j < K; ++j) {
    out[j] = quad_total(acc[j], rows[j][FIR_TAPS - 1] * h.taps[FIR_TAPS - 1]);
  }
}

// One history each.
[[gnu::always_inline]] inline void fir_sum_pair_quad(const Lanes* rows, QuadTaps h, Lanes new_a,
                                                     Lanes new_b, Lanes& a, Lanes& b) noexcept {
  fir_sum_pairs_quad<1>(&rows, h, &new_a, &new_b, &a, &b);
}

[[gnu::always_inline]] inline Lanes fir_sum_quad(const Lanes* rows, QuadTaps h, Lanes new_a,
                                                 Lanes new_b) noexcept {
  Lanes out;
  fir_sums_quad<1>(&rows, h, &new_a, &new_b, &out);
  return out;
}

// The four-row table: quarter j of entry i is tap 4i + j in all four lanes.
inline std::array<Lanes16, FIR_QUADS> fir_quad_table() noexcept {
  std::array<Lanes16, FIR_QUADS> table{};
  for (size_t i = 0; i < FIR_QUADS; ++i) {
    for (size_t place = 0; place < 16; ++place) {
      table[i][place] = FIR_COEFFICIENTS[4 * i + place / 4];
    }
  }
  return table;
}

// The coefficient table with every tap spread over the lanes of T (WideLanes: all eight places).
template <class T>
inline std::array<T, FIR_TAPS> fir_table() noexcept {
  std::array<T, FIR_TAPS> table{};
  for (size_t k = 0; k < FIR_TAPS; ++k) {
    if constexpr (IS_SCALAR<T>) {
      table[k] = FIR_COEFFICIENTS[k];
    } else {
      for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) table[k][i] = FIR_COEFFICIENTS[k];
    }
  }
  return table;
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
  // Always inlined, so the wide form is compiled for the caller's instruction set.
  // ROWS: rows per operation, 1, 2 (h: WideLanes table) or 4 (h: QuadTaps).
  template <int ROWS = 1, class H>
  [[gnu::always_inline]] void process_pair(T& a, T& b, Mask mask,
                                           H h) noexcept {  // audio thread
    history.push(a);
    history.push(b);
    if (!any_lane(mask)) return;
    T filtered_a, filtered_b;
    if constexpr (ROWS == 4) {
      fir_sum_pair_quad(history.newest(), h, a, b, filtered_a, filtered_b);
    } else if constexpr (ROWS == 2) {
      fir_sum_pair_wide(history.newest(), h, a, b, filtered_a, filtered_b);
    } else {
      fir_sum_pair(history.newest(), h, filtered_a, filtered_b);
    }
    a = mask ? filtered_a : a;
    b = mask ? filtered_b : b;
  }
  void reset(int lane) noexcept { history.reset(lane); }
};

// Filters a 2x-rate signal and keeps the second sample of each pair: the host-rate output.
template <class T>
struct DecimatorBank {
  FirHistory<T, FIR_TAPS> history;

  // ROWS as for HostBandBank; h: the four-lane table for 1 and 2, QuadTaps for 4.
  template <int ROWS = 1, class H>
  [[gnu::always_inline]] T process(T a, T b, H h) noexcept {  // audio thread
    history.push(a);
    history.push(b);
    if constexpr (ROWS == 4) {
      return fir_sum_quad(history.newest(), h, a, b);
    } else if constexpr (ROWS == 2) {
      return fir_sum_wide(history.newest(), h, a, b);
    } else {
      return fir_sum(history.newest(), h);
    }
  }
  void reset(int lane) noexcept { history.reset(lane); }
};

}  // namespace zorbel_engine
