// A short modulated delay line with the colouring of a bucket-brigade chip: anti-alias and
// reconstruction filters, soft saturation and a gentle output low-pass.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrel_dsp/lanes.hpp"

namespace ostrel_dsp {

// Four complex one-pole sections summed to a real output: a fourth-order low-pass with unity
// gain at DC, evaluated as one 4-lane operation per sample.
struct ComplexPoleFilter {
  // coefficients (per section)
  Lanes pole_re{};
  Lanes pole_im{};
  Lanes in_re{};
  Lanes in_im{};
  float gain = 0.0f;
  // state
  Lanes s_re{};
  Lanes s_im{};

  void design(float sample_rate) noexcept;
  void clear() noexcept {
    s_re = Lanes{};
    s_im = Lanes{};
  }
  float process(float x) noexcept {
    const Lanes re = pole_re * s_re - pole_im * s_im + in_re * x;
    const Lanes im = pole_re * s_im + pole_im * s_re + in_im * x;
    s_re = re;
    s_im = im;
    return gain * ((re[0] + re[1]) + (re[2] + re[3]));
  }
};

// Odd rational approximation of tanh, exact to about 1e-6 inside |z| < 4.3731 where it reaches
// 1, and hard-limited beyond.
inline float soft_saturate(float z) noexcept {
  if (z >= 4.3731f) return 1.0f;
  if (z <= -4.3731f) return -1.0f;
  const float z2 = z * z;
  return z * (10395.0f + z2 * (1260.0f + z2 * 21.0f)) /
         (10395.0f + z2 * (4725.0f + z2 * (210.0f + z2)));
}

class ModDelayLine {
 public:
  ModDelayLine(float max_delay_s, float sample_rate);
  ModDelayLine(const ModDelayLine&) = delete;
  ModDelayLine& operator=(const ModDelayLine&) = delete;
  ModDelayLine(ModDelayLine&&) noexcept = default;
  ModDelayLine& operator=(ModDelayLine&&) noexcept = default;

  void set_saturation(float drive, float make_up) noexcept;
  void set_output_lowpass(float cutoff_hz) noexcept;

  // Silences the buffer and every filter; settings stay.
  void clear() noexcept;

  // audio thread: one sample in, the sample delayed by delay_s (fractional, all-pass interpolated)
  float process(float x, float delay_s) noexcept;

  std::size_t size() const noexcept { return buffer_.size(); }

 private:
  // memory
  std::vector<float> buffer_;
  uint32_t mask_ = 0;
  uint32_t position_ = 0;
  // colouring
  ComplexPoleFilter input_filter_;
  ComplexPoleFilter output_filter_;
  float drive_ = 1.0f;
  float make_up_ = 1.0f;
  float allpass_ = 0.0f;
  float lowpass_coefficient_ = 1.0f;
  float lowpass_ = 0.0f;
  float sample_rate_;
};

// Smallest power of two >= n (and >= 1).
std::size_t next_power_of_two(std::size_t n) noexcept;

// audio thread
__attribute__((always_inline)) inline float ModDelayLine::process(float x, float delay_s) noexcept {
  const float u = input_filter_.process(x);
  const float v = make_up_ * soft_saturate(drive_ * u);
  position_ = (position_ + 1) & mask_;
  buffer_[position_] = v;

  const float max_delay = static_cast<float>(buffer_.size() - 2);
  float d = delay_s * sample_rate_;
  d = d > 0.0f ? (d < max_delay ? d : max_delay) : 0.0f;  // NaN as 0
  const uint32_t k = static_cast<uint32_t>(d);
  float f = d - static_cast<float>(k);
  f = f < 0.001f ? 0.001f : (f > 0.999f ? 0.999f : f);
  const float a = (1.0f - f) / (1.0f + f);
  allpass_ = a * (buffer_[(position_ - k) & mask_] - allpass_) + buffer_[(position_ - k - 1) & mask_];

  const float o = output_filter_.process(allpass_);
  lowpass_ += (o - lowpass_) * lowpass_coefficient_;
  // A subnormal result is returned as 0 (the state keeps it).
  return std::fabs(lowpass_) < FLT_MIN ? 0.0f : lowpass_;
}

}  // namespace ostrel_dsp
