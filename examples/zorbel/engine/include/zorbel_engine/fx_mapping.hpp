// Position <-> unit mappings of the effects chain, shared by the chain and the editor's display.
#pragma once

#include <cmath>

namespace zorbel_engine {

// The two rows' defaults as knob positions: 2.5 s of decay, a 150 Hz low cut.
inline constexpr float REVERB_DECAY_DEFAULT_POSITION = 0.5693234f;
inline constexpr float REVERB_LOW_CUT_DEFAULT_POSITION = 0.515054f;

// 0.2 s .. 10 s, 2 s at the middle position.
inline float reverb_decay_seconds(float position) noexcept {
  const float c = std::fmin(1.0f, std::fmax(0.0f, position));
  return c <= 0.5f ? 0.2f * powf(10.0f, 2.0f * c) : 2.0f * powf(5.0f, 2.0f * c - 1.0f);
}

inline float reverb_decay_position(float seconds) noexcept {
  const float s = std::fmin(10.0f, std::fmax(0.2f, seconds));
  return s <= 2.0f ? 0.5f * logf(s / 0.2f) / 2.3025851f : 0.5f * logf(0.5f * s) / 1.609438f + 0.5f;
}

// 20 Hz .. 1000 Hz.
inline float reverb_low_cut_hz(float position) noexcept {
  const float c = std::fmin(1.0f, std::fmax(0.0f, position));
  return 20.0f * powf(50.0f, c);
}

inline float reverb_low_cut_position(float hz) noexcept {
  return logf(std::fmin(1000.0f, std::fmax(20.0f, hz)) / 20.0f) / 3.912023f;
}

}  // namespace zorbel_engine
