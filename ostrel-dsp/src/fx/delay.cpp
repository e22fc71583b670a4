// The stereo feedback echo.
#include "ostrel_dsp/fx/delay.hpp"

#include <algorithm>
#include <cmath>

#include "ostrel_dsp/fx/delay_line.hpp"

namespace ostrel_dsp {
namespace {

// Loss per pass of the fixed darkening low-pass in the loop.
constexpr float DARKEN = 0.3f;
// Staying below 1 lets the echoes die away: at 0.95 a pass loses about 0.45 dB.
constexpr float MAX_FEEDBACK = 0.95f;

}  // namespace

Ring::Ring(std::size_t min_size)
    : buffer_(next_power_of_two(std::max<std::size_t>(min_size, 2)), 0.0f),
      mask_(static_cast<uint32_t>(buffer_.size() - 1)) {}

void Ring::clear() noexcept {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  position_ = 0;
}

// audio thread
float Ring::read_cubic(float delay) const noexcept {
  // A delay of 10.25 splits into i = 10 and t = 0.25; NaN and negative delays read as 0. Below 1,
  // ym1 would wrap round to the oldest sample, so StereoDelay keeps its time at 1 or more.
  const uint32_t i = delay > 0.0f ? static_cast<uint32_t>(delay) : 0u;
  const float t = delay > 0.0f ? delay - static_cast<float>(i) : 0.0f;
  const uint32_t w = position_ - i;
  const float ym1 = buffer_[(w + 1) & mask_];
  const float y0 = buffer_[w & mask_];
  const float y1 = buffer_[(w - 1) & mask_];
  const float y2 = buffer_[(w - 2) & mask_];
  const float t2 = t * t;
  const float t3 = t2 * t;
  // The weights sum to 1: t = 0 returns y0 exactly, and t = 0.5 gives the inner pair 0.5625 each
  // and the outer pair -0.0625 each.
  return ym1 * 0.5f * (-t3 + 2.0f * t2 - t) + y0 * 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f) +
         y1 * 0.5f * (-3.0f * t3 + 4.0f * t2 + t) + y2 * 0.5f * (t3 - t2);
}

// Members initialise in declaration order, so rings_ must stay declared before max_delay_, and
// that before the times. The 4 samples taken off the ring size leave room for the interpolator's
// neighbours.
StereoDelay::StereoDelay(float sample_rate)
    : rings_{Ring(static_cast<std::size_t>(std::ceil(4.0 * sample_rate))),
             Ring(static_cast<std::size_t>(std::ceil(4.0 * sample_rate)))},
      max_delay_(std::fmax(static_cast<float>(rings_[0].size()) - 4.0f, 1.0f)),
      time_current_(limit(0.375f * sample_rate, 1.0f, max_delay_)),
      time_target_(time_current_),
      time_coefficient_(smoothing_coefficient(0.1f, sample_rate)),
      sample_rate_(sample_rate),
      dc_a_(1.0f - 62.831856f / sample_rate),
      tilt_k_(1.0f - std::exp(-6283.1855f / sample_rate)),
      gain_coefficient_(smoothing_coefficient(0.02f, sample_rate)) {
  level_.coefficient = smoothing_coefficient(0.03f, sample_rate);
}

float delay_time_s(const DelayParams& params) noexcept {
  if (params.sync) {
    const float beats = DELAY_DIVISION_BEATS[std::min<uint32_t>(params.division, 17)];
    // An unusable tempo counts as 2 beats per second (120 BPM), where division 10 gives 0.75 / 2 =
    // 0.375 s.
    const bool tempo_ok = std::isfinite(params.tempo_bpm) && params.tempo_bpm > 0.0f;
    const float beats_per_s = tempo_ok ? params.tempo_bpm / 60.0f : 2.0f;
    return std::fmin(beats / beats_per_s, 4.0f);
  }
  return limit(params.time_s, 0.01f, 2.0f);
}

double delay_tail_s(const DelayParams& params, double floor_db) noexcept {
  if (!params.on) return 0.0;
  // Every pass through the loop scales the echo by the feedback (the colour filters only take
  // away): the echoes reach the floor after this many passes.
  const double feedback = limit(params.feedback, 0.0f, MAX_FEEDBACK);
  // Both values are negative, so the ratio is positive. At feedback 0.45 a pass loses 6.94 dB and
  // -60 dB takes 9 passes; one more delay time covers the wait for the first echo, so 0.375 s
  // gives 3.75 s.
  const double passes =
      feedback > 0.0 ? std::ceil(floor_db / (20.0 * std::log10(feedback))) : 0.0;
  return delay_time_s(params) * (passes + 1.0);
}

void StereoDelay::set_params(const DelayParams& params) noexcept {
  level_.configure(params.on, params.mix);
  ping_pong_ = params.ping_pong;
  feedback_ = limit(params.feedback, 0.0f, MAX_FEEDBACK);

  const float q = limit(params.colour, -1.0f, 1.0f);
  // Colour only ever cuts one band, so it does not raise the loop gain: 0.5 takes 6 dB off the
  // lows, -1 takes 12 dB off the highs.
  const float cut = std::pow(10.0f, -12.0f * std::fabs(q) / 20.0f);
  low_target_ = q >= 0.0f ? cut : 1.0f;
  high_target_ = q >= 0.0f ? 1.0f : cut;

  time_target_ = limit(delay_time_s(params) * sample_rate_, 1.0f, max_delay_);
  // After a reset the time jumps to its target; otherwise process glides there, which bends the
  // pitch of the echoes.
  if (!time_initialised_) {
    time_current_ = time_target_;
    time_initialised_ = true;
  }
}

void StereoDelay::clear() noexcept {
  for (Ring& ring : rings_) ring.clear();
  for (int c = 0; c < 2; ++c) {
    dc_in_[c] = 0.0f;
    dc_out_[c] = 0.0f;
    dark_[c] = 0.0f;
    tilt_low_[c] = 0.0f;
  }
}

void StereoDelay::reset() noexcept {
  clear();
  level_.reset();
  time_initialised_ = false;
}

// audio thread
StereoFrame StereoDelay::process(float left, float right) noexcept {
  if (!level_.active()) {
    level_.running = false;
    return {left, right};
  }
  // A restart begins from silent rings: nothing played before the delay was switched off returns.
  if (level_.advance()) clear();
  glide(time_current_, time_target_, time_coefficient_);

  // The taps are read before the rings are written, because the feedback written below is made
  // from them.
  const float taps[2] = {rings_[0].read_cubic(time_current_), rings_[1].read_cubic(time_current_)};

  glide(low_gain_, low_target_, gain_coefficient_);
  glide(high_gain_, high_target_, gain_coefficient_);
  const bool tilt = low_gain_ != 1.0f || high_gain_ != 1.0f;
  float fb[2];
  for (int c = 0; c < 2; ++c) {
    const float x = taps[c];
    // Removes any constant offset, which at 0.95 feedback would otherwise build up to 20 times its
    // size in the loop.
    float y = x - dc_in_[c] + dc_a_ * dc_out_[c];
    dc_in_[c] = x;
    dc_out_[c] = y;
    dark_[c] += (1.0f - DARKEN) * (y - dark_[c]);
    y = dark_[c];
    // With both gains at 1 the two bands add back to y whatever tilt_low_ holds, so skipping the
    // split causes no step.
    if (tilt) {
      tilt_low_[c] += tilt_k_ * (y - tilt_low_[c]);
      y = high_gain_ * (y - tilt_low_[c]) + low_gain_ * tilt_low_[c];
    }
    fb[c] = y * feedback_;
  }

  // Input and feedback are both crossed, so a sound on the left echoes first on the right, then on
  // the left.
  if (ping_pong_) {
    rings_[0].write(fb[1] + right);
    rings_[1].write(fb[0] + left);
  } else {
    rings_[0].write(fb[0] + left);
    rings_[1].write(fb[1] + right);
  }

  const EqualPowerGains gains = level_.gains();
  // The taps go out before the loop filters, so the first echo is uncoloured and each later one
  // has been filtered once more.
  return {left * gains.dry + taps[0] * gains.wet, right * gains.dry + taps[1] * gains.wet};
}

// audio thread
void StereoDelay::process_block(std::span<float> left, std::span<float> right) noexcept {
  const std::size_t n = std::min(left.size(), right.size());
  if (!level_.active()) {
    level_.running = false;
    return;
  }
  // The level is checked again for each frame in process, so when a fade ends mid-block the rest
  // passes through unchanged.
  for (std::size_t i = 0; i < n; ++i) {
    const StereoFrame y = process(left[i], right[i]);
    left[i] = y.left;
    right[i] = y.right;
  }
}

}  // namespace ostrel_dsp
