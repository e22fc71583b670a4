// The noise source of a lane: a seeded xorshift64* generator behind two one-pole low-passes that
// give a bright white noise and a slow, rumbling one.
#pragma once

#include <array>
#include <cstdint>

#include "zorbel_engine/lanes.hpp"

namespace zorbel_engine {

// Seed and voicing of one noise generator. Every default-made instance in the process draws a
// different seed, so no two lanes or plug-in instances share a noise sequence.
struct AvalancheNoise {
  static constexpr uint64_t GOLDEN = 0x9e3779b97f4a7c15ull;

  uint64_t seed = GOLDEN;
  double white_hz = 1058.2110577918575;
  double white_weight = 0.3125;  // weight of the raw draw; the low-passed part gets the rest
  double slow_hz = 7.218893413702332;
  double slow_weight = 0.002131809316460289;

  AvalancheNoise() noexcept;
  explicit AvalancheNoise(uint64_t fixed_seed) noexcept
      : seed(fixed_seed == 0 ? GOLDEN : fixed_seed) {}  // xorshift never leaves state 0
};

// xorshift64* step: the state advances and a uniform value in [-1, 1) comes out.
inline float xorshift_signed(uint64_t& x) noexcept {
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  const auto product = static_cast<int64_t>(x * 0x2545F4914F6CDD1Dull);
  return static_cast<float>(product >> 11) * 0x1p-52f;
}

// One-pole trapezoidal low-pass coefficient G = t / (1 + t), t = tan(pi f / rate2).
float noise_pole(double hz, double rate2) noexcept;

template <class T>
struct NoiseOut {
  T white;  // bright: most of the raw draw plus its ~1 kHz low-pass
  T slow;   // dark: a ~7 Hz low-pass lifted back to a usable level
};

// Noise for all lanes of a path: generators, pole states and the rate-dependent constants.
template <class T>
struct NoiseBank {
  static constexpr int COUNT = LaneTypes<T>::COUNT;
  std::array<uint64_t, COUNT> state{};
  std::array<uint64_t, COUNT> seed{};
  T white_pole_state{};
  T slow_pole_state{};
  float white_pole = 0.0f;
  float slow_pole = 0.0f;
  float white_weight = 0.3125f;
  float slow_weight = 0.00213180925f;
  float gain = 1.0f;  // sqrt(rate2 / 96000): the same noise density at every rate
  double white_hz = 1058.2110577918575;
  double slow_hz = 7.218893413702332;

  // Seeds per lane; the voicing (frequencies, weights) of lane 0.
  void configure(const std::array<AvalancheNoise, COUNT>& noises) noexcept;
  void set_rate(double rate2) noexcept;
  void reset(int lane) noexcept {
    state[lane] = seed[lane];
    put(white_pole_state, lane, 0.0f);
    put(slow_pole_state, lane, 0.0f);
  }

  NoiseOut<T> step() noexcept {
    T w;
    if constexpr (COUNT == 1) {
      w = xorshift_signed(state[0]);
    } else {
      // Built from registers: four single-lane stores read back as one vector would stall.
      const float w0 = xorshift_signed(state[0]), w1 = xorshift_signed(state[1]),
                  w2 = xorshift_signed(state[2]), w3 = xorshift_signed(state[3]);
      w = T{w0, w1, w2, w3};
    }
    w = gain * w;
    const T v1 = white_pole * (w - white_pole_state);
    const T y1 = white_pole_state + v1;
    white_pole_state = y1 + v1;
    const T v2 = slow_pole * (w - slow_pole_state);
    const T y2 = slow_pole_state + v2;
    slow_pole_state = y2 + v2;
    return {white_weight * w + (1.0f - white_weight) * y1,
            23.0f * (slow_weight * w + (1.0f - slow_weight) * y2)};
  }
};

}  // namespace zorbel_engine
