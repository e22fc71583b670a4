// A stereo feedback echo with free or tempo-synced time, ping-pong and a tilted feedback path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ostrel_dsp/fx/kernel.hpp"

namespace ostrel_dsp {

struct DelayParams {
  uint32_t division = 10;  // index into DELAY_DIVISION_BEATS
  float time_s = 0.375f;
  float tempo_bpm = 120.0f;
  float feedback = 0.45f;
  float mix = 0.25f;
  float colour = 0.0f;  // -1 darker repeats .. +1 brighter repeats
  bool on = false;
  bool sync = false;
  bool ping_pong = true;
};

// Note lengths in quarter-note beats: 1/1, 1/1., 1/1T, 1/2, ... 1/32T.
inline constexpr std::array<float, 18> DELAY_DIVISION_BEATS = {
    4.0f,  6.0f,  8.0f / 3.0f, 2.0f,   3.0f,   4.0f / 3.0f, 1.0f,    1.5f,    2.0f / 3.0f,
    0.5f, 0.75f, 1.0f / 3.0f, 0.25f, 0.375f, 1.0f / 6.0f, 0.125f, 0.1875f, 1.0f / 12.0f};

// The echo time the settings ask for: the division at the tempo (at most 4 s) with sync on, else
// the time in seconds (0.01 to 2 s).
float delay_time_s(const DelayParams& params) noexcept;
// How long the echoes of a full-scale sound take to fall below `floor_db` (negative): one delay
// time per pass through the feedback loop; 0 when the delay is off.
double delay_tail_s(const DelayParams& params, double floor_db) noexcept;

// A power-of-two ring of samples read back with Catmull-Rom interpolation.
class Ring {
 public:
  explicit Ring(std::size_t min_size);

  void clear() noexcept;
  // audio thread
  void write(float x) noexcept {
    position_ = (position_ + 1) & mask_;
    buffer_[position_] = x;
  }
  // audio thread: the sample `delay` samples before the most recent write (fractional).
  float read_cubic(float delay) const noexcept;

  std::size_t size() const noexcept { return buffer_.size(); }

 private:
  std::vector<float> buffer_;
  uint32_t mask_;
  uint32_t position_ = 0;  // most recently written sample
};

class StereoDelay {
 public:
  using Params = DelayParams;

  explicit StereoDelay(float sample_rate);
  StereoDelay(const StereoDelay&) = delete;
  StereoDelay& operator=(const StereoDelay&) = delete;
  StereoDelay(StereoDelay&&) noexcept = default;
  StereoDelay& operator=(StereoDelay&&) noexcept = default;

  void set_params(const DelayParams& params) noexcept;
  void clear() noexcept;
  void reset() noexcept;
  bool active() const noexcept { return level_.active(); }

  // audio thread
  StereoFrame process(float left, float right) noexcept;
  // audio thread
  void process_block(std::span<float> left, std::span<float> right) noexcept;

  float time_target_samples() const noexcept { return time_target_; }
  float time_samples() const noexcept { return time_current_; }
  float max_delay_samples() const noexcept { return max_delay_; }
  const WetLevel& level() const noexcept { return level_; }

 private:
  // memory
  Ring rings_[2];
  float max_delay_;
  // time, in samples, gliding
  float time_current_;
  float time_target_;
  float time_coefficient_;
  bool time_initialised_ = true;
  float sample_rate_;
  // feedback path
  float feedback_ = 0.45f;
  float dc_a_;
  float dc_in_[2] = {0.0f, 0.0f};
  float dc_out_[2] = {0.0f, 0.0f};
  float dark_[2] = {0.0f, 0.0f};
  float tilt_k_;
  float tilt_low_[2] = {0.0f, 0.0f};
  float low_gain_ = 1.0f;
  float low_target_ = 1.0f;
  float high_gain_ = 1.0f;
  float high_target_ = 1.0f;
  float gain_coefficient_;
  bool ping_pong_ = true;
  WetLevel level_;
};

}  // namespace ostrel_dsp
