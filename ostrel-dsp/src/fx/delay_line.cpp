// The bucket-brigade style delay line of the chorus.
#include "ostrel_dsp/fx/delay_line.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "ostrel_dsp/fx/kernel.hpp"

namespace ostrel_dsp {

// Sets up the modulated delay line before any audio runs through it. The sample rate fixes both
// the ring size and the coefficients of the input and output filters, while the setters only store
// values or turn them into coefficients. Ring lengths are powers of two so that a position wraps
// with a mask: 5 rounds up to 8, and 0 gives 1.
std::size_t next_power_of_two(std::size_t n) noexcept {
  std::size_t size = 1;
  while (size < n) size <<= 1;
  return size;
}

void ComplexPoleFilter::design(float sample_rate) noexcept {
  // Two conjugate pole pairs (rad/s) of the chip's anti-alias / reconstruction filter.
  const std::complex<double> poles[4] = {{-30000.0, 20000.0},
                                         {-30000.0, -20000.0},
                                         {-50000.0, 30000.0},
                                         {-50000.0, -30000.0}};
  double dc_sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const std::complex<double> p = poles[i];
    // Impulse-invariant section: pole e^(p T), input weight chosen so the section's DC gain is
    // -1/p like the continuous one.
    const std::complex<double> z = std::exp(p / static_cast<double>(sample_rate));
    const std::complex<double> r = (z - 1.0) / p;
    pole_re[i] = static_cast<float>(z.real());
    pole_im[i] = static_cast<float>(z.imag());
    in_re[i] = static_cast<float>(r.real());
    in_im[i] = static_cast<float>(r.imag());
    // Conjugate poles cancel their imaginary parts, so the real parts alone give the DC gain of
    // the whole bank: about 7.56e-5 for these poles, which makes the gain below about 13234.
    dc_sum += (-1.0 / p).real();
  }
  gain = static_cast<float>(1.0 / dc_sum);
  clear();
}

ModDelayLine::ModDelayLine(float max_delay_s, float sample_rate) : sample_rate_(sample_rate) {
  // Two spare samples go on top of the longest delay. At 48 kHz, 8 ms needs about 386 samples, so
  // the ring gets 512 and the mask is 511.
  const double samples = std::ceil((static_cast<double>(max_delay_s) + 2.0 / sample_rate) *
                                   static_cast<double>(sample_rate));
  const std::size_t size = next_power_of_two(static_cast<std::size_t>(std::max(samples, 2.0)));
  buffer_.assign(size, 0.0f);
  mask_ = static_cast<uint32_t>(size - 1);
  input_filter_.design(sample_rate);
  output_filter_.design(sample_rate);
}

void ModDelayLine::set_saturation(float drive, float make_up) noexcept {
  drive_ = drive;
  make_up_ = make_up;
}

void ModDelayLine::set_output_lowpass(float cutoff_hz) noexcept {
  // One-pole step per sample: 9 kHz at 48 kHz gives about 0.69, and a higher cutoff moves it
  // towards 1.
  lowpass_coefficient_ =
      1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * cutoff_hz / sample_rate_);
}

// Drops stored audio and filter memory but keeps the drive, make-up and low-pass settings.
void ModDelayLine::clear() noexcept {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  position_ = 0;
  input_filter_.clear();
  output_filter_.clear();
  allpass_ = 0.0f;
  lowpass_ = 0.0f;
}

}  // namespace ostrel_dsp
