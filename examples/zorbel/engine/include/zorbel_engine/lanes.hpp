// The bank's lane type (four f32 voices in one SIMD register) and the few operations the per-lane
// math is written in, so one template serves both the four-lane bank and its one-lane scalar form.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace zorbel_engine {

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = uint32_t __attribute__((vector_size(16)));  // unsigned 32-bit per lane
using LaneInts = int32_t __attribute__((vector_size(16)));   // signed 32-bit per lane; also masks

inline constexpr int LANES = 4;

// Two and four banks side by side: the lanes of banks b, b + 1, ... one after the other. Only
// routines compiled for a wider instruction set (or split by the compiler into 4-lane pieces) use
// them; they never cross a call.
using Lanes8 = float __attribute__((vector_size(32)));
using LaneBits8 = uint32_t __attribute__((vector_size(32)));
using LaneInts8 = int32_t __attribute__((vector_size(32)));
using Lanes16 = float __attribute__((vector_size(64)));
using LaneBits16 = uint32_t __attribute__((vector_size(64)));
using LaneInts16 = int32_t __attribute__((vector_size(64)));

// The integer companions of a lane type: T = float is the scalar form (one lane), T = Lanes the
// bank.
template <class T>
struct LaneTypes;
template <>
struct LaneTypes<float> {
  using Bits = uint32_t;
  using Ints = int32_t;
  static constexpr int COUNT = 1;
};
template <>
struct LaneTypes<Lanes> {
  using Bits = LaneBits;
  using Ints = LaneInts;
  static constexpr int COUNT = LANES;
};
template <>
struct LaneTypes<Lanes8> {
  using Bits = LaneBits8;
  using Ints = LaneInts8;
  static constexpr int COUNT = 2 * LANES;
};
template <>
struct LaneTypes<Lanes16> {
  using Bits = LaneBits16;
  using Ints = LaneInts16;
  static constexpr int COUNT = 4 * LANES;
};

// The lane type of n banks side by side.
template <int N>
struct BankLanes;
template <>
struct BankLanes<1> {
  using Type = Lanes;
};
template <>
struct BankLanes<2> {
  using Type = Lanes8;
};
template <>
struct BankLanes<4> {
  using Type = Lanes16;
};

template <class V>
inline constexpr bool IS_SCALAR = std::is_arithmetic_v<V>;

// A value of V with x in every lane.
template <class V, class S>
[[gnu::always_inline]] inline V splat(S x) noexcept {
  if constexpr (IS_SCALAR<V>) {
    return static_cast<V>(x);
  } else {
    using E = std::remove_cvref_t<decltype(V{}[0])>;
    return V{} + static_cast<E>(x);
  }
}

// One lane of a value (the scalar form has only lane 0, and ignores the index).
template <class V>
inline auto get(const V& v, int lane) noexcept {
  if constexpr (IS_SCALAR<V>) {
    (void)lane;
    return v;
  } else {
    return v[lane];
  }
}

template <class V, class S>
inline void put(V& v, int lane, S x) noexcept {
  if constexpr (IS_SCALAR<V>) {
    (void)lane;
    v = static_cast<V>(x);
  } else {
    using E = std::remove_cvref_t<decltype(V{}[0])>;
    v[lane] = static_cast<E>(x);
  }
}

// Lane masks: all bits set in a chosen lane (-1), clear elsewhere; the scalar form uses 1/0.
template <class M>
[[gnu::always_inline]] inline bool any_lane(const M& mask) noexcept {
  if constexpr (IS_SCALAR<M>) {
    return mask != 0;
  } else if constexpr (sizeof(M) == 16) {
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
  } else if constexpr (sizeof(M) == 32) {
    return any_lane(__builtin_shufflevector(mask, mask, 0, 1, 2, 3) |
                    __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
  } else {
    return any_lane(__builtin_shufflevector(mask, mask, 0, 1, 2, 3, 4, 5, 6, 7) |
                    __builtin_shufflevector(mask, mask, 8, 9, 10, 11, 12, 13, 14, 15));
  }
}

template <class T>
[[gnu::always_inline]] inline T vabs(T x) noexcept {
  if constexpr (IS_SCALAR<T>) {
    return std::fabs(x);
  } else {
    return std::bit_cast<T>(std::bit_cast<typename LaneTypes<T>::Bits>(x) & 0x7fffffffu);
  }
}

// Ordered min/max written as selects, identical in both forms (a NaN in a gives b).
template <class T>
[[gnu::always_inline]] inline T vmin(T a, T b) noexcept {
  return a < b ? a : b;
}

template <class T>
[[gnu::always_inline]] inline T vmax(T a, T b) noexcept {
  return a > b ? a : b;
}

template <class T>
[[gnu::always_inline]] inline T vclamp(T x, float lo, float hi) noexcept {
  return vmin(vmax(x, splat<T>(lo)), splat<T>(hi));
}

// Signed integer lanes to float.
template <class T>
[[gnu::always_inline]] inline T to_float(typename LaneTypes<T>::Ints x) noexcept {
  if constexpr (IS_SCALAR<T>) {
    return static_cast<float>(x);
  } else {
    return __builtin_convertvector(x, T);
  }
}

// x - floor(x) for |x| < 2^23 (phases and small offsets only).
template <class T>
[[gnu::always_inline]] inline T frac(T x) noexcept {
  T whole;
  if constexpr (IS_SCALAR<T>) {
    whole = static_cast<float>(static_cast<int32_t>(x));
  } else {
    whole = __builtin_convertvector(__builtin_convertvector(x, typename LaneTypes<T>::Ints), T);
  }
  whole = whole > x ? whole - splat<T>(1.0f) : whole;
  return x - whole;
}

// A u32 phase as a fraction of a cycle in [0, 1): the top 24 bits convert exactly.
template <class T>
[[gnu::always_inline]] inline T unit_phase(typename LaneTypes<T>::Bits phase) noexcept {
  using Ints = typename LaneTypes<T>::Ints;
  const auto top = phase >> 8;
  Ints top_signed;
  if constexpr (IS_SCALAR<T>) {
    top_signed = static_cast<Ints>(top);
  } else {
    top_signed = std::bit_cast<Ints>(top);
  }
  return to_float<T>(top_signed) * 0x1p-24f;
}

}  // namespace zorbel_engine
