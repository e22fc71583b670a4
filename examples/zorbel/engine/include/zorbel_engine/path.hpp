// One oversampled step of a lane's oscillators: VCO 1 in four waveforms, VCO 2 and its shape
// signal, band-limited at their edges, plus the small waveform math they share.
#pragma once

#include <cstdint>

#include "zorbel_engine/lanes.hpp"

namespace zorbel_engine {

// ---- shared waveform math (f32) --------------------------------------------------------------

// About -sin(2 pi c) for c in [-0.5, 0.5]: a parabola with one correction pass (error ~0.1%).
template <class T>
[[gnu::always_inline]] inline T parabolic_sine(T c) noexcept {
  const T y = 16.0f * c * (vabs(c) - 0.5f);
  return 0.225f * y * (vabs(y) - 1.0f) + y;
}

// About sin(2 pi x) for a phase x in cycles (|x| < 2^23).
template <class T>
[[gnu::always_inline]] inline T fast_sine(T x) noexcept {
  return parabolic_sine(frac(x) - 0.5f);
}

inline constexpr float PADE_LIMIT = 4.373126f;  // where the [7/6] Pade of tanh reaches 1

// tanh(x) by its [7/6] Pade approximant, +-1 beyond the point where the approximant reaches 1.
template <class T>
[[gnu::always_inline]] inline T tanh_pade(T x) noexcept {
  const T x2 = x * x;
  const T x4 = x2 * x2;
  const T x6 = x4 * x2;
  const T num = x * (21.0f * x4 + 1260.0f * x2 + 10395.0f);
  const T den = x6 + 210.0f * x4 + 4725.0f * x2 + 10395.0f;
  const T sign = x < 0.0f ? splat<T>(-1.0f) : splat<T>(1.0f);
  return vabs(x) < PADE_LIMIT ? num / den : sign;
}

// tanh(x) / x from the same approximant (1 at 0), 1 / |x| beyond the limit.
template <class T>
[[gnu::always_inline]] inline T tanh_ratio(T x) noexcept {
  const T x2 = x * x;
  const T x4 = x2 * x2;
  const T x6 = x4 * x2;
  const T num = 21.0f * x4 + 1260.0f * x2 + 10395.0f;
  const T den = x6 + 210.0f * x4 + 4725.0f * x2 + 10395.0f;
  // One division serves both branches: the quotient of the chosen pair is the chosen quotient.
  const T magnitude = vabs(x);
  const auto inside = magnitude < PADE_LIMIT;
  return (inside ? num : splat<T>(1.0f)) / (inside ? den : magnitude);
}

// What a unit-jump step sampled at distance s (in steps, s >= 0) from its edge lacks against the
// band-limited step: an integrated cubic B-spline kernel two steps wide on each side.
template <class T>
[[gnu::always_inline]] inline T blep_residual(T s) noexcept {
  const T s2 = s * s;
  const T near = 1.0f - 1.3333334f * s + 0.6666667f * s2 * s - 0.25f * s2 * s2;
  const T r = 2.0f - s;
  const T r2 = r * r;
  const T far = r2 * r2 * (1.0f / 12.0f);
  return s < 1.0f ? near : (s < 2.0f ? far : splat<T>(0.0f));
}

// The same for a unit change of slope (per step): the integral of the step residual.
template <class T>
[[gnu::always_inline]] inline T blamp_residual(T s) noexcept {
  const T s2 = s * s;
  const T s4 = s2 * s2;
  const T near =
      7.0f / 30.0f - 0.5f * s + s2 * (1.0f / 3.0f) - s4 * (1.0f / 12.0f) + s4 * s * (1.0f / 40.0f);
  const T r = 2.0f - s;
  const T r2 = r * r;
  const T far = r2 * r2 * r * (1.0f / 120.0f);
  return s < 1.0f ? near : (s < 2.0f ? far : splat<T>(0.0f));
}

// ---- oscillators -----------------------------------------------------------------------------

enum class OscKind : uint8_t { Triangle, Square, Sawtooth, Pulse };

// Phase accumulator with its increment ramping linearly from control tick to control tick. The
// integer increment drives the phase; its f32 copy gives the frequency the edge corrections use.
template <class T>
struct OscState {
  using Bits = typename LaneTypes<T>::Bits;
  Bits phase{};
  Bits increment{};       // i32 values kept as their two's complement bits
  Bits increment_step{};  // likewise
  T increment_f{};
  T increment_f_step{};
};

template <class T>
struct OscOut {
  T vco1, vco2, shape;
};

// Distance from the nearest edge at phase `edge`, in steps (positive after it); x in cycles.
template <class T>
[[gnu::always_inline]] inline T edge_distance(T p, float edge, T steps_per_cycle) noexcept {
  return (frac(p - edge + 0.5f) - 0.5f) * steps_per_cycle;
}

// Correction for a falling jump of 2 at signed distance d: the residual added after the edge and
// subtracted before it. A rising jump takes the negative.
template <class T>
[[gnu::always_inline]] inline T falling_edge(T d) noexcept {
  const T r = blep_residual(vabs(d));
  return d < 0.0f ? -r : r;
}

inline constexpr float TWO_OVER_PI = 0.63661975f;
inline constexpr float FOUR_OVER_PI = 1.2732395f;
inline constexpr float EIGHT_OVER_PI2 = 0.81056947f;

// Above 0.25 cycles per step the waveform fades linearly into its fundamental, fully at 0.45.
template <class T>
[[gnu::always_inline]] inline T high_pitch_fade(T dt) noexcept {
  return vclamp((dt - 0.25f) * 5.0f, 0.0f, 1.0f);
}

// Both oscillators' values at a step, from the phases and f32 increments the step advanced them
// to: a pure function of each lane's own inputs, so any lanes of any steps may share a register.
// chorus_phase is the lane's chorus LFO phase (already advanced), depth its bank's chorus depth.
template <OscKind K, class T>
[[gnu::always_inline]] inline OscOut<T> oscillator_values(
    typename LaneTypes<T>::Bits phase, T increment_f, typename LaneTypes<T>::Bits phase2,
    T increment_f2, typename LaneTypes<T>::Bits chorus_phase, T depth) noexcept {
  const T zero = splat<T>(0.0f);
  const T p = unit_phase<T>(phase);
  const T dt = increment_f * 0x1p-32f;
  const auto has_dt = dt > 0.0f;
  const T steps = dt > 0.0f ? 1.0f / dt : zero;  // steps per cycle
  const T fade = high_pitch_fade(dt);

  T wave, fundamental;
  if constexpr (K == OscKind::Sawtooth) {
    const T d = edge_distance(p, 0.0f, steps);
    wave = 2.0f * (p - 0.5f) + (has_dt ? falling_edge(d) : zero);
    fundamental = -TWO_OVER_PI * fast_sine(p);
  } else if constexpr (K == OscKind::Square) {
    const T dw = edge_distance(p, 0.0f, steps);
    const T dm = edge_distance(p, 0.5f, steps);
    const T naive = p < 0.5f ? splat<T>(-1.0f) : splat<T>(1.0f);
    wave = naive + (has_dt ? falling_edge(dw) - falling_edge(dm) : zero);
    fundamental = FOUR_OVER_PI * fast_sine(p - 0.5f);
  } else if constexpr (K == OscKind::Triangle) {
    const T dw = edge_distance(p, 0.0f, steps);
    const T dm = edge_distance(p, 0.5f, steps);
    const T naive = 4.0f * vabs(p - 0.5f) - 1.0f;
    const T corner = 8.0f * dt * (blamp_residual(vabs(dm)) - blamp_residual(vabs(dw)));
    wave = naive + (has_dt ? corner : zero);
    fundamental = EIGHT_OVER_PI2 * fast_sine(p + 0.25f);
  } else {
    const T c = vabs(unit_phase<T>(chorus_phase) - 0.5f) * 2.0f;
    const T m = vmin(2.0f * dt, splat<T>(0.25f));
    const T w = vmin(vmax(0.5f + 0.5f * depth * (1.0f - 2.0f * c), m), 1.0f - m);
    const T half = 0.5f * w;
    // Edges sit at 0.5 -+ w/2; measure from them by shifting the phase instead of the edge.
    const T d_in = edge_distance(p + half, 0.5f, steps);
    const T d_out = edge_distance(p - half, 0.5f, steps);
    const T naive = vabs(p - 0.5f) < half ? splat<T>(-1.0f) : splat<T>(1.0f);
    wave = naive + (has_dt ? falling_edge(d_in) - falling_edge(d_out) : zero);
    fundamental = FOUR_OVER_PI * parabolic_sine(-half) * fast_sine(p + 0.25f);
  }
  OscOut<T> out;
  // Below the fade region a lane plays the wave itself; the blend is skipped when no lane fades.
  const auto fading = fade > 0.0f;
  out.vco1 = any_lane(fading) ? (fading ? (1.0f - fade) * wave + fade * fundamental : wave) : wave;

  const T p2 = unit_phase<T>(phase2);
  const T dt2 = increment_f2 * 0x1p-32f;
  const T steps2 = dt2 > 0.0f ? 1.0f / dt2 : zero;
  const T naive2 = 2.0f * (p2 - 0.5f);
  const T saw2 = naive2 + (dt2 > 0.0f ? falling_edge(edge_distance(p2, 0.0f, steps2)) : zero);
  const T fade2 = high_pitch_fade(dt2);
  const auto fading2 = fade2 > 0.0f;
  out.vco2 = any_lane(fading2)
                 ? (fading2 ? (1.0f - fade2) * saw2 - fade2 * TWO_OVER_PI * fast_sine(p2) : saw2)
                 : saw2;
  // A saturated, nearly square wave at the VCO 2 frequency that keeps the saw's edge correction.
  out.shape = (saw2 - naive2) + tanh_pade(8.0f * naive2);
  return out;
}

// Moves an oscillator on by one step (phase and both increments).
template <class T>
[[gnu::always_inline]] inline void step_phase(OscState<T>& s) noexcept {
  s.increment += s.increment_step;
  s.phase += s.increment;
  s.increment_f += s.increment_f_step;
}

// One oversampled step of both oscillators: advance, then their values.
template <OscKind K, class T>
[[gnu::always_inline]] inline OscOut<T> oscillator_step(OscState<T>& one, OscState<T>& two,
                                                        typename LaneTypes<T>::Bits chorus_phase,
                                                        T depth) noexcept {
  step_phase(one);
  step_phase(two);
  return oscillator_values<K>(one.phase, one.increment_f, two.phase, two.increment_f, chorus_phase,
                              depth);
}

}  // namespace zorbel_engine
