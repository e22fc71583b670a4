// A two-voice stereo chorus in the manner of a bucket-brigade ensemble, with the chip's hiss,
// clock ripple and slow drift.
#pragma once

#include <cstdint>
#include <span>

#include "ostrel_dsp/fx/delay_line.hpp"
#include "ostrel_dsp/fx/kernel.hpp"

namespace ostrel_dsp {

struct ChorusParams {
  float rate = 1.0f;   // multiplier of the mode's base rate, 0.5..1.5
  float depth = 1.0f;  // 0..1
  float mix = 0.5f;    // 0..1
  float hiss = 0.0f;
  float drift = 0.0f;
  float ripple = 0.0f;
  bool on = false;
  bool mode = false;  // false = I, true = II
};

// A slow random walk that moves to a new point every 64 samples along straight segments.
struct DriftWalk {
  uint32_t lcg = 0;
  float value = 0.0f;
  float step = 0.03f;
  float segment_start = 0.0f;
  float segment_end = 0.0f;
  uint32_t counter = 0;

  float next() noexcept;
};

class StereoChorus {
 public:
  using Params = ChorusParams;

  // Centre delay of both lines; the LFO sweeps them in opposite directions around it.
  static constexpr float CENTRE_S = 0.003505f;
  static constexpr float MAX_DELAY_S = 0.008f;
  static constexpr float MODE_I_HZ = 0.553f;
  static constexpr float MODE_II_HZ = 0.898f;

  explicit StereoChorus(float sample_rate);

  void set_params(const ChorusParams& params) noexcept;
  // The chorus keeps its lines when it starts again; only `reset` empties them.
  void clear() noexcept;
  void reset() noexcept;
  bool active() const noexcept { return level_.active(); }

  // audio thread
  void process_block(std::span<float> left, std::span<float> right) noexcept;

  uint32_t lfo_increment() const noexcept { return lfo_increment_; }
  uint32_t lfo_phase() const noexcept { return lfo_phase_; }
  const WetLevel& level() const noexcept { return level_; }

 private:
  static constexpr std::size_t SUB_BLOCK = 32;

  // Control pass over up to SUB_BLOCK frames; returns how many frames run (fewer when the
  // chorus falls silent inside the sub-block).
  std::size_t control(std::size_t n) noexcept;

  // modulation
  uint32_t lfo_phase_ = 0;
  uint32_t lfo_increment_ = 0;
  uint32_t ripple_phase_ = 0;
  uint32_t ripple_increment_ = 0;
  DriftWalk drift_[2];
  uint64_t hiss_state_ = 0x5de5;
  // settings
  float sample_rate_;
  float rate_scale_;  // sqrt(sample_rate / 48000), keeps hiss level independent of the rate
  float depth_s_ = 0.001845f;
  float hiss_ = 0.0f;
  float drift_amount_ = 0.0f;
  float ripple_ = 0.0f;
  WetLevel level_;
  // lines
  ModDelayLine lines_[2];
  // per-frame control values of one sub-block
  float delay_s_[2][SUB_BLOCK];
  float hiss_in_[2][SUB_BLOCK];
  float dry_gain_[SUB_BLOCK];
  float wet_gain_[SUB_BLOCK];
};

}  // namespace ostrel_dsp
