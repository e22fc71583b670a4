// The look-ahead peak limiter and its sliding-window peak detector.
#include "ostrel_dsp/fx/limiter.hpp"

#include <algorithm>
#include <cmath>

#include "ostrel_dsp/fx/delay_line.hpp"

namespace ostrel_dsp {
namespace {

// Delays both channels by the look-ahead while a sliding window tracks the peak of the undelayed
// input, so the gain can start falling before a loud sample reaches the output. The window peak
// sets a target gain, a smoother follows it, and the result scales the delayed frame, which is
// finally clipped to full scale.
constexpr float LOOKAHEAD_S = LimiterCore::LOOKAHEAD_S;
constexpr float WINDOW_CAPACITY_S = 0.05f;

uint32_t lookahead_samples(float sample_rate) noexcept {
  // fmax turns a negative or NaN product into 0, which keeps the cast to unsigned defined.
  return static_cast<uint32_t>(std::floor(std::fmax(LOOKAHEAD_S * sample_rate, 0.0f)));
}

// Limits to [-1, 1]; a NaN sample becomes silence rather than a full-scale click.
float bound(float x) noexcept {
  if (x >= -1.0f && x <= 1.0f) return x;
  return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : 0.0f);
}

}  // namespace

// The queue and mask take their size from values_, so values_ has to be declared ahead of them in
// the class.
PeakWindow::PeakWindow(std::size_t capacity, std::size_t length)
    : values_(next_power_of_two(capacity), 0.0f),
      queue_(values_.size(), 0),
      mask_(values_.size() - 1),
      length_(std::min<uint64_t>(length, values_.size())) {}

void PeakWindow::clear() noexcept {
  std::fill(values_.begin(), values_.end(), 0.0f);
  position_ = 0;
  head_ = 0;
  count_ = 0;
}

// audio thread
float PeakWindow::push(float value) noexcept {
  position_ = (position_ + 1) & mask_;
  values_[position_] = value;
  // The queue holds ring positions whose values fall from head to tail. One push can expire at
  // most one entry, the head. With length 3, pushing 5, 2, 3, 1 returns 5, 5, 5, 3: the 3 evicts
  // the 2, and the 5 expires on the fourth push.
  if (count_ > 0 && queue_[head_] == ((position_ - length_) & mask_)) {
    head_ = (head_ + 1) & mask_;
    --count_;
  }
  while (count_ > 0 && values_[queue_[(head_ + count_ - 1) & mask_]] <= value) --count_;
  queue_[(head_ + count_) & mask_] = position_;
  ++count_;
  return values_[queue_[head_]];
}

// audio thread
float LimiterCore::next(float peak) noexcept {
  const float window_peak = window.push(peak);
  // The first branch also keeps silence from dividing by zero.
  const float target = window_peak <= CEILING ? 1.0f : limit(CEILING / window_peak, 0.0f, 1.0f);
  // Attack applies while the gain must fall, release while it recovers.
  gain += (target - gain) * (gain > target ? attack : release);
  return gain;
}

// The window is one longer than the look-ahead so that it spans both the newest sample and the one
// that many frames older.
StereoLimiter::StereoLimiter(float sample_rate)
    : core_{.window = PeakWindow(static_cast<std::size_t>(std::floor(std::fmax(
                                     WINDOW_CAPACITY_S * sample_rate, 0.0f))) +
                                     1,
                                 lookahead_samples(sample_rate) + 1),
            .lookahead = lookahead_samples(sample_rate),
            .gain = 1.0f,
            .attack = smoothing_coefficient(0.002f, sample_rate),
            .release = smoothing_coefficient(0.1f, sample_rate)} {
  const std::size_t size =
      next_power_of_two(std::max<std::size_t>(core_.lookahead + std::size_t{1}, 2));
  for (std::vector<float>& ring : rings_) ring.assign(size, 0.0f);
  mask_ = static_cast<uint32_t>(size - 1);
  // The cap follows the ring size: a look-ahead of 5 gets 8 slots and stays 5, while 3 gets 4
  // slots and becomes 2.
  delay_ = std::min<uint32_t>(std::max<uint32_t>(core_.lookahead, 1), static_cast<uint32_t>(size - 2));
  // Start as if the window had seen silence for its whole length.
  for (uint32_t i = 0; i <= core_.lookahead; ++i) core_.window.push(0.0f);
}

void StereoLimiter::clear() noexcept {
  for (std::vector<float>& ring : rings_) std::fill(ring.begin(), ring.end(), 0.0f);
  position_ = 0;
  core_.window.clear();
  core_.gain = 1.0f;
}

// audio thread
StereoFrame StereoLimiter::process(float left, float right) noexcept {
  rings_[0][position_] = left;
  rings_[1][position_] = right;
  const uint32_t written = position_;
  position_ = (position_ + 1) & mask_;
  // Both channels share one gain, taken from the louder, so limiting does not shift the stereo
  // image.
  const float gain = core_.next(larger(larger(0.0f, std::fabs(left)), std::fabs(right)));
  const uint32_t out = (written - delay_) & mask_;
  return {bound(rings_[0][out] * gain), bound(rings_[1][out] * gain)};
}

Bypassable<StereoLimiter> master_limiter(float sample_rate) {
  return Bypassable<StereoLimiter>(StereoLimiter(sample_rate),
                                   smoothing_coefficient(0.01f, sample_rate));
}

}  // namespace ostrel_dsp
