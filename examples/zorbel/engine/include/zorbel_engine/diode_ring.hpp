// The nonlinear two-integrator filter stages of a lane (high-pass, then low-pass) and the
// integrator gain of a cutoff frequency.
#pragma once

#include <cmath>
#include <numbers>

#include "zorbel_engine/lanes.hpp"
#include "zorbel_engine/path.hpp"

namespace zorbel_engine {

// State of one filter stage per lane: resonance gain k, the two trapezoidal integrator states and
// three memories of the previous step that set this step's nonlinear gains.
template <class T>
struct RingBank {
  T k{}, s1{}, s2{}, m1{}, m2{}, m3{};
};

// k of a stage with Q = sqrt(1/2): the filter's rest state.
inline constexpr float RING_REST_K = 1.5857865f;

struct DiodeRing {
  // Trapezoidal integrator gain for a cutoff in Hz at the oversampled rate.
  static double integrator_gain(double hz, double rate2) noexcept {
    double x = hz / rate2;
    x = std::fmin(0.45, std::fmax(1e-6, x));
    return std::tan(std::numbers::pi * x);
  }
};

// The integrators saturate softly: their gains drop as the memories grow (never below a quarter)
// and the resonance feedback flattens. Using last step's memories keeps each step a linear solve.
inline constexpr float SATURATION_DRIVE = 0.15f;
inline constexpr float FEEDBACK_DRIVE = 0.083333336f;  // 1/12

template <class T>
[[gnu::always_inline]] inline T high_pass_step(RingBank<T>& st, T x, T g) noexcept {
  const T quarter = splat<T>(0.25f);
  const T g0 = vmax(quarter, tanh_ratio(SATURATION_DRIVE * st.m2)) * g;
  const T g1 = vmax(quarter, tanh_ratio(SATURATION_DRIVE * st.m1)) * g;
  const T a = tanh_ratio(st.m3 * FEEDBACK_DRIVE) * st.k;
  const T h = (x - st.s1 - (1.0f + g1) * st.s2) / ((1.0f + g1) * (g0 + 1.0f) + g0 - g1 * a);
  const T n = (g0 + 1.0f) * h + st.s2;
  st.s1 = 2.0f * (x - n) - st.s1;
  st.s2 = 2.0f * (n - h) - st.s2;
  st.m1 = n - a * h;
  st.m2 = h;
  st.m3 = st.k * h;
  return h;
}

template <class T>
[[gnu::always_inline]] inline T low_pass_step(RingBank<T>& st, T x, T g) noexcept {
  const T quarter = splat<T>(0.25f);
  const T a = tanh_ratio(st.m3 * FEEDBACK_DRIVE) * st.k;
  const T g1 = vmax(quarter, tanh_ratio(SATURATION_DRIVE * st.m2)) * g;
  const T g0 = vmax(quarter, tanh_ratio(SATURATION_DRIVE * (x - st.m1))) * g;
  const T n = (st.s2 * (a + g1) + (x * g0 + st.s1) * (g1 + 1.0f)) /
              ((g0 + 1.0f + g1) * (g1 + 1.0f) - (a + g1) * g1);
  const T y = (g1 * n + st.s2) / (g1 + 1.0f);
  st.s1 = 2.0f * (n - a * y) - st.s1;
  st.s2 = 2.0f * y - st.s2;
  st.m1 = n;
  st.m2 = n - y;
  st.m3 = st.k * y;
  return y;
}

}  // namespace zorbel_engine
