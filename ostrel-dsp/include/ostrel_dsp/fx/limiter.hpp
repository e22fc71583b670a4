// The output stage: a stereo look-ahead peak limiter with fixed settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrel_dsp/fx/kernel.hpp"

namespace ostrel_dsp {

// Sliding-window maximum over the last `length` values, amortised O(1) per value: a monotonic
// queue of positions whose values decrease from front to back.
class PeakWindow {
 public:
  PeakWindow(std::size_t capacity, std::size_t length);

  void clear() noexcept;
  // audio thread: adds a value and returns the largest of the last `length` values
  float push(float value) noexcept;

  std::size_t capacity() const noexcept { return values_.size(); }
  std::size_t length() const noexcept { return length_; }

 private:
  std::vector<float> values_;
  std::vector<uint64_t> queue_;  // positions into values_, a ring of the same capacity
  uint64_t mask_;
  uint64_t position_ = 0;
  uint64_t head_ = 0;
  uint64_t count_ = 0;
  uint64_t length_;
};

// The gain computer: look-ahead window peak, 2 ms attack, 100 ms release.
struct LimiterCore {
  static constexpr float CEILING = 0.931f;  // -0.62 dBFS, room for the attack's overshoot
  static constexpr float LOOKAHEAD_S = 0.002f;

  PeakWindow window;
  uint32_t lookahead;
  float gain = 1.0f;
  float attack;
  float release;

  // audio thread: the gain for the frame whose peak is max(|l|, |r|)
  float next(float peak) noexcept;
};

class StereoLimiter {
 public:
  explicit StereoLimiter(float sample_rate);
  StereoLimiter(const StereoLimiter&) = delete;
  StereoLimiter& operator=(const StereoLimiter&) = delete;
  StereoLimiter(StereoLimiter&&) noexcept = default;
  StereoLimiter& operator=(StereoLimiter&&) noexcept = default;

  void clear() noexcept;
  // audio thread: one frame in, the frame D samples earlier out, limited to [-1, 1]
  StereoFrame process(float left, float right) noexcept;

  uint32_t delay_frames() const noexcept { return delay_; }
  float gain() const noexcept { return core_.gain; }

 private:
  std::vector<float> rings_[2];
  uint32_t mask_;
  uint32_t position_ = 0;
  uint32_t delay_;
  LimiterCore core_;
};

// The chain's limiter: fades in and out over 10 ms.
Bypassable<StereoLimiter> master_limiter(float sample_rate);

}  // namespace ostrel_dsp
