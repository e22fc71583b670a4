// The feedback delay network reverb.
#include "ostrel_dsp/fx/reverb.hpp"

#include <algorithm>
#include <cmath>

#include "ostrel_dsp/fx/delay_line.hpp"

namespace ostrel_dsp {
namespace {

constexpr float SQRT2 = 1.41421356f;
constexpr float INV_SQRT8 = 0.3535534f;  // makes the 8 x 8 Hadamard matrix orthonormal
constexpr float MAX_SIZE_SCALE = 2.0f;
constexpr float LFO_HZ = 0.5f;
constexpr float MOD_DEPTH_SAMPLES = 2.0f;

// Loop low-pass corner for a damp setting: 20 kHz at 0 down to 500 Hz at 1.
float damp_hz(float damp) noexcept { return 20000.0f * std::pow(0.025f, limit(damp, 0.0f, 1.0f)); }

// In-place fast Walsh-Hadamard transform of 8 values (Sylvester order, unscaled).
void hadamard8(float* v) noexcept {
  for (int span = 1; span < 8; span <<= 1) {
    for (int i = 0; i < 8; i += 2 * span) {
      for (int j = i; j < i + span; ++j) {
        const float a = v[j];
        const float b = v[j + span];
        v[j] = a + b;
        v[j + span] = a - b;
      }
    }
  }
}

}  // namespace

FdnReverb::FdnReverb(float sample_rate)
    : ring_(next_power_of_two(std::max<std::size_t>(
                static_cast<std::size_t>(std::ceil(MAX_SIZE_SCALE * BASE_S[LINES - 1] *
                                                       static_cast<double>(sample_rate) +
                                                   6.0)),
                2)) *
                LINES,
            0.0f),
      frame_mask_(static_cast<uint32_t>(ring_.size() / LINES - 1)),
      read_limit_(std::fmax(static_cast<float>(ring_.size() / LINES) - 2.0f, 2.0f)),
      phase_increment_(LFO_HZ / sample_rate),
      scale_coefficient_(smoothing_coefficient(0.5f, sample_rate)),
      sample_rate_(sample_rate) {
  for (std::size_t i = 0; i < LINES; ++i) base_[i] = sample_rate * BASE_S[i];
  level_.coefficient = smoothing_coefficient(0.03f, sample_rate);
  clear();
  set_params({.size = 0.5f,
              .decay_s = 2.5f,
              .damp = 0.4f,
              .mix = 1.0f,
              .low_cut_hz = std::fmin(0.45f * sample_rate, 150.0f),
              .on = false});
  level_.reset();
}

void FdnReverb::set_params(const ReverbParams& params) noexcept {
  level_.configure(params.on, params.mix);

  scale_target_ = 0.2f + 1.8f * limit(params.size, 0.0f, 1.0f);
  if (!scale_initialised_) {
    scale_current_ = scale_target_;
    scale_initialised_ = true;
  }

  damp_pole_ = std::exp(-2.0f * static_cast<float>(M_PI) * damp_hz(params.damp) / sample_rate_);

  low_cut_hz_ = limit(params.low_cut_hz, 1.0f, 0.45f * sample_rate_);
  const float t = std::tan(static_cast<float>(M_PI) * low_cut_hz_ / sample_rate_);
  a1_ = 1.0f / (1.0f + t * (t + SQRT2));
  a2_ = t * a1_;
  a3_ = t * a2_;

  decay_s_ = params.decay_s;
  apply_size_and_decay();
}

// Loop gain that makes a pass of the mean line length fall by 60 dB over the decay time. It uses
// the size being aimed at, so the decay is right once the size glide has settled.
void FdnReverb::apply_size_and_decay() noexcept {
  float mean = 0.0f;
  for (float length : base_) mean += length;
  mean /= static_cast<float>(LINES);
  const float decay = std::fmax(decay_s_, 0.1f);
  const float g = std::pow(10.0f, -3.0f * mean * scale_target_ / (decay * sample_rate_));
  loop_gain_ = limit(g, 0.0f, 0.999f);
}

void FdnReverb::clear() noexcept {
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  position_ = 0;
  damp_state_.fill(0.0f);
  for (HighPass& filter : high_pass_) filter = HighPass{};
  for (std::size_t i = 0; i < LINES; ++i) phase_[i] = static_cast<float>(i) / LINES;
}

void FdnReverb::reset() noexcept {
  clear();
  level_.reset();
  scale_initialised_ = false;
}

// audio thread
StereoFrame FdnReverb::process(float left, float right) noexcept {
  if (!level_.active()) {
    level_.running = false;
    return {left, right};
  }
  // A restart begins from a silent network: the tail of an earlier passage never returns.
  if (level_.advance()) clear();
  glide(scale_current_, scale_target_, scale_coefficient_);

  // Taps, each line's length wobbling by +-2 samples so the modes do not ring.
  float s[LINES];
  const float scale = scale_current_;
  for (std::size_t i = 0; i < LINES; ++i) {
    const float u = phase_[i] - 0.5f;
    const float y = 16.0f * u * (std::fabs(u) - 0.5f);
    const float sine = 0.225f * y * (std::fabs(y) - 1.0f) + y;  // ~ sin(2 pi phase)
    const float d = limit(MOD_DEPTH_SAMPLES * sine + base_[i] * scale, 1.0f, read_limit_);
    const uint32_t k = static_cast<uint32_t>(d);
    const float a = ring_[((position_ - k) & frame_mask_) * LINES + i];
    const float b = ring_[((position_ - k - 1) & frame_mask_) * LINES + i];
    s[i] = a + (b - a) * (d - static_cast<float>(k));
    phase_[i] += phase_increment_;
    if (phase_[i] >= 1.0f) phase_[i] -= 1.0f;
  }

  const float pole = damp_pole_;
  for (std::size_t i = 0; i < LINES; ++i) {
    damp_state_[i] = pole * damp_state_[i] + (1.0f - pole) * s[i];
    s[i] = damp_state_[i];
  }

  float h[2];
  const float x[2] = {left, right};
  for (int c = 0; c < 2; ++c) {
    HighPass& f = high_pass_[c];
    const float q = x[c] - f.ic2;
    const float band = a1_ * f.ic1 + a2_ * q;
    const float low = f.ic2 + a2_ * f.ic1 + a3_ * q;
    f.ic1 = 2.0f * band - f.ic1;
    f.ic2 = 2.0f * low - f.ic2;
    h[c] = x[c] - SQRT2 * band - low;
  }

  float mixed[LINES];
  std::copy(s, s + LINES, mixed);
  hadamard8(mixed);
  // Each input feeds its half of the lines with a sign pattern that keeps the halves decorrelated.
  const float inject[LINES] = {h[0], -h[0], h[0], h[0], -h[1], h[1], -h[1], -h[1]};
  position_ = (position_ + 1) & frame_mask_;
  float* frame = &ring_[position_ * LINES];
  const float g = loop_gain_ * INV_SQRT8;
  for (std::size_t i = 0; i < LINES; ++i) frame[i] = g * mixed[i] + inject[i];

  const EqualPowerGains gains = equal_power(level_.current);
  const float wet_left = 0.5f * (s[0] + s[1] + s[2] + s[3]);
  const float wet_right = 0.5f * (s[4] + s[5] + s[6] + s[7]);
  return {left * gains.dry + wet_left * gains.wet, right * gains.dry + wet_right * gains.wet};
}

// audio thread
void FdnReverb::process_block(std::span<float> left, std::span<float> right) noexcept {
  const std::size_t n = std::min(left.size(), right.size());
  if (!level_.active()) {
    level_.running = false;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const StereoFrame y = process(left[i], right[i]);
    left[i] = y.left;
    right[i] = y.right;
  }
}

}  // namespace ostrel_dsp
