// The feedback delay network reverb.
#include "ostrel_dsp/fx/reverb.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Butterflies of the 8-point Walsh-Hadamard transform (Sylvester order, unscaled) that stay
// inside one half: pairs 1 apart, then 2 apart.
Lanes hadamard4(Lanes v) noexcept {
  const Lanes sign1 = {1.0f, -1.0f, 1.0f, -1.0f};
  v = __builtin_shufflevector(v, v, 0, 0, 2, 2) + __builtin_shufflevector(v, v, 1, 1, 3, 3) * sign1;
  const Lanes sign2 = {1.0f, 1.0f, -1.0f, -1.0f};
  return __builtin_shufflevector(v, v, 0, 1, 0, 1) + __builtin_shufflevector(v, v, 2, 3, 2, 3) * sign2;
}

}  // namespace

double reverb_tail_s(const ReverbParams& params, double floor_db) noexcept {
  if (!params.on) return 0.0;
  // A sound held in the loop builds up above its input, and the lines' modulation spreads the
  // fall: the decay is counted from this much above full scale.
  constexpr double BUILD_UP_DB = 20.0;
  const double decay = std::fmax(params.decay_s, 0.1f);  // as the loop gain reads it
  const double longest = FdnReverb::BASE_S.back() * MAX_SIZE_SCALE;
  return longest + decay * ((BUILD_UP_DB - floor_db) / 60.0);
}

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
  for (std::size_t i = 0; i < LINES; ++i) base_[i / 4][i % 4] = sample_rate * BASE_S[i];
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
  for (std::size_t i = 0; i < LINES; ++i) mean += base_[i / 4][i % 4];
  mean /= static_cast<float>(LINES);
  const float decay = std::fmax(decay_s_, 0.1f);
  const float g = std::pow(10.0f, -3.0f * mean * scale_target_ / (decay * sample_rate_));
  loop_gain_ = limit(g, 0.0f, 0.999f);
}

void FdnReverb::clear() noexcept {
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  position_ = 0;
  damp_state_[0] = damp_state_[1] = Lanes{};
  for (HighPass& filter : high_pass_) filter = HighPass{};
  // Each line's wobble a 1/8 cycle on from the previous one.
  phase_[0] = Lanes{0.0f, 0.125f, 0.25f, 0.375f};
  phase_[1] = Lanes{0.5f, 0.625f, 0.75f, 0.875f};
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
  Lanes taps[2];
  const float scale = scale_current_;
  for (int h = 0; h < 2; ++h) {
    const Lanes u = phase_[h] - 0.5f;
    const Lanes y = 16.0f * u * (lanes_abs(u) - 0.5f);
    const Lanes sine = 0.225f * y * (lanes_abs(y) - 1.0f) + y;  // ~ sin(2 pi phase)
    Lanes d = MOD_DEPTH_SAMPLES * sine + base_[h] * scale;
    d = d < 1.0f ? Lanes{} + 1.0f : d;
    d = d > read_limit_ ? Lanes{} + read_limit_ : d;
    const LaneInts k = __builtin_convertvector(d, LaneInts);
    const Lanes frac = d - __builtin_convertvector(k, Lanes);
    // Built from scalars rather than lane by lane through memory (a store-forwarding stall).
    const float* ring = ring_.data() + 4 * h;
    auto at = [&](int j, uint32_t extra) {
      const uint32_t age = static_cast<uint32_t>(k[j]) + extra;
      return ring[((position_ - age) & frame_mask_) * LINES + static_cast<uint32_t>(j)];
    };
    const Lanes a = {at(0, 0), at(1, 0), at(2, 0), at(3, 0)};
    const Lanes b = {at(0, 1), at(1, 1), at(2, 1), at(3, 1)};
    taps[h] = a + (b - a) * frac;
    const Lanes next = phase_[h] + phase_increment_;
    phase_[h] = next >= 1.0f ? next - 1.0f : next;
  }

  const float pole = damp_pole_;
  for (int h = 0; h < 2; ++h) damp_state_[h] = pole * damp_state_[h] + (1.0f - pole) * taps[h];
  const Lanes s0 = damp_state_[0];
  const Lanes s1 = damp_state_[1];

  float hp[2];
  const float x[2] = {left, right};
  for (int c = 0; c < 2; ++c) {
    HighPass& f = high_pass_[c];
    const float q = x[c] - f.ic2;
    const float band = a1_ * f.ic1 + a2_ * q;
    const float low = f.ic2 + a2_ * f.ic1 + a3_ * q;
    f.ic1 = 2.0f * band - f.ic1;
    f.ic2 = 2.0f * low - f.ic2;
    hp[c] = x[c] - SQRT2 * band - low;
  }

  const Lanes m0 = hadamard4(s0);
  const Lanes m1 = hadamard4(s1);
  // Each input feeds its half of the lines with a sign pattern that keeps the halves decorrelated.
  const Lanes inject0 = Lanes{1.0f, -1.0f, 1.0f, 1.0f} * hp[0];
  const Lanes inject1 = Lanes{-1.0f, 1.0f, -1.0f, -1.0f} * hp[1];
  const float g = loop_gain_ * INV_SQRT8;
  position_ = (position_ + 1) & frame_mask_;
  const Lanes w0 = g * (m0 + m1) + inject0;
  const Lanes w1 = g * (m0 - m1) + inject1;
  float* frame = &ring_[position_ * LINES];
  std::memcpy(frame, &w0, sizeof w0);
  std::memcpy(frame + 4, &w1, sizeof w1);

  const EqualPowerGains gains = level_.gains();
  const float wet_left = 0.5f * lanes_sum(s0);
  const float wet_right = 0.5f * lanes_sum(s1);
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
