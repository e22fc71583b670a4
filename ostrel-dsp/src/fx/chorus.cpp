// The stereo bucket-brigade chorus: one control pass per sub-block, then each line over it.
#include "ostrel_dsp/fx/chorus.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel_dsp {
namespace {

// Mixes a stereo signal with two copies whose short delays swing in opposite directions.
// set_params turns the settings into per-sample amounts, control works out delay, hiss and gains
// for a sub-block, and process_block runs the audio through the two delay lines with them. The
// arrays between those two hold just the latest sub-block, so control has to run before the audio
// loop. Phases, drift and fade level carry over from block to block.
constexpr float PHASE_SCALE = 2.3283064e-10f;  // 2^-32

// Phase increment of a 32-bit wrapping oscillator for a frequency.
uint32_t phase_increment(double hz, double sample_rate) noexcept {
  // One cycle spans the full 32-bit range, so phase overflow is the wrap: 100 Hz at 48 kHz gives
  // 8947849. A NaN becomes 0 and the upper bound keeps the cast in range.
  const double cycles = std::round(hz / sample_rate * 4294967296.0);
  return static_cast<uint32_t>(std::fmin(4294967295.0, std::fmax(0.0, cycles)));
}

// The state must not be zero, because the shifts and xors would then return zero for good. Reading
// it as signed spreads the result over -1 to 1.
float xorshift_noise(uint64_t& state) noexcept {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<float>(static_cast<int64_t>(state)) * 1.0842022e-19f;  // 2^-63
}

}  // namespace

float DriftWalk::next() noexcept {
  // A new random target is drawn every 64 calls, and the old target becomes the start so that the
  // ramp has no step. Between 0.2 and 0.3, counter 32 returns 0.25.
  if (counter == 0) {
    segment_start = segment_end;
    lcg = lcg * 1664525u + 1013904223u;
    const float jump = static_cast<float>(static_cast<int32_t>(lcg)) * 4.656613e-10f * step;
    value = limit(value + jump, -1.0f, 1.0f);
    segment_end = value;
  }
  const float v =
      segment_start + (segment_end - segment_start) * static_cast<float>(counter) / 64.0f;
  counter = (counter + 1) % 64;
  return v;
}

StereoChorus::StereoChorus(float sample_rate)
    : sample_rate_(sample_rate),
      rate_scale_(std::sqrt(sample_rate / 48000.0f)),
      lines_{ModDelayLine(MAX_DELAY_S, sample_rate), ModDelayLine(MAX_DELAY_S, sample_rate)} {
  lfo_increment_ = phase_increment(MODE_I_HZ, sample_rate);
  ripple_increment_ = phase_increment(100.0, sample_rate);
  drift_[0].lcg = 0x1bbd0001u;
  drift_[1].lcg = 0x1bbd0002u;
  level_.coefficient = smoothing_coefficient(0.03f, sample_rate);
  for (ModDelayLine& line : lines_) {
    // Drive and make-up cancel for small signals; loud ones round off like the chip's stages.
    line.set_saturation(1.2f, 0.8333333f);
    line.set_output_lowpass(9000.0f);
  }
}

void StereoChorus::set_params(const ChorusParams& params) noexcept {
  const double base_hz = params.mode ? MODE_II_HZ : MODE_I_HZ;
  lfo_increment_ = phase_increment(base_hz * limit(params.rate, 0.5f, 1.5f), sample_rate_);
  depth_s_ = 0.001845f * limit(params.depth, 0.0f, 1.0f);
  // White noise spreads its power up to half the sample rate, so its amplitude grows with the root
  // of the rate to keep the same density: twice as much at 192 kHz.
  hiss_ = 0.02f * limit(params.hiss, 0.0f, 1.0f) * rate_scale_;
  drift_amount_ = 0.1f * limit(params.drift, 0.0f, 1.0f);
  ripple_ = 0.005f * limit(params.ripple, 0.0f, 1.0f);
  level_.configure(params.on, params.mix);
}

void StereoChorus::clear() noexcept {
  for (ModDelayLine& line : lines_) line.clear();
}

void StereoChorus::reset() noexcept {
  clear();
  lfo_phase_ = 0;
  ripple_phase_ = 0;
  for (DriftWalk& walk : drift_) {
    walk.segment_start = 0.0f;
    walk.segment_end = 0.0f;
    walk.counter = 0;
  }
  level_.reset();
}

// audio thread
std::size_t StereoChorus::control(std::size_t n) noexcept {
  for (std::size_t j = 0; j < n; ++j) {
    // Once the fade-out has reached zero, the count returned tells process_block how many entries
    // are valid; later frames stay as they came in.
    if (!level_.active()) {
      level_.running = false;
      return j;
    }
    lfo_phase_ += lfo_increment_;
    const float x = static_cast<float>(lfo_phase_) * PHASE_SCALE;
    // Phase 0 gives -1, a quarter cycle 0, half a cycle 1 and three quarters 0 again.
    const float triangle = limit(4.0f * std::fabs(x - std::floor(x + 0.5f)) - 1.0f, -1.0f, 1.0f);
    const float sweep = triangle * depth_s_;
    float left = CENTRE_S + sweep;
    float right = CENTRE_S - sweep;

    if (ripple_ > 0.0f) {
      // The clock's sawtooth-like ripple: down over 85 % of the cycle, back up over 15 %.
      ripple_phase_ += ripple_increment_;
      const float q = static_cast<float>(ripple_phase_) * PHASE_SCALE;
      const float w = q >= 0.85f ? (q - 0.85f) * 13.333336f - 1.0f : 1.0f - 2.352941f * q;
      left *= 1.0f + w * ripple_;
      right *= 1.0f + w * ripple_;
    }

    if (hiss_ > 0.0f) {
      // The chip's noise grows with the number of stages the signal passes, i.e. with the delay.
      const float n1 = xorshift_noise(hiss_state_);
      const float n2 = xorshift_noise(hiss_state_);
      // The root doubles the hiss when the delay is four times as long. Drift is applied later and
      // does not alter it.
      hiss_in_[0][j] = std::sqrt(left * 285.3067f) * n1 * hiss_;
      hiss_in_[1][j] = std::sqrt(right * 285.3067f) * n2 * hiss_;
    } else {
      // The arrays still hold the previous sub-block, so without these zeros old hiss would be
      // added again.
      hiss_in_[0][j] = 0.0f;
      hiss_in_[1][j] = 0.0f;
    }

    if (drift_amount_ > 0.0f) {
      left *= 1.0f + drift_[0].next() * drift_amount_;
      right *= 1.0f + drift_[1].next() * drift_amount_;
    }

    delay_s_[0][j] = left;
    delay_s_[1][j] = right;
    level_.advance();
    const EqualPowerGains gains = level_.gains();
    dry_gain_[j] = gains.dry;
    // The wet side gets 15 % more than equal power: at level 0.5 the gains are 0.707 dry and 0.813
    // wet.
    wet_gain_[j] = gains.wet * 1.15f;
  }
  return n;
}

// audio thread
void StereoChorus::process_block(std::span<float> left, std::span<float> right) noexcept {
  const std::size_t n = std::min(left.size(), right.size());
  float* channels[2] = {left.data(), right.data()};
  for (std::size_t start = 0; start < n; start += SUB_BLOCK) {
    const std::size_t count = std::min(SUB_BLOCK, n - start);
    const std::size_t run = control(count);
    // Both lines in one pass: their two long dependency chains then overlap in the CPU.
    float* out_l = channels[0] + start;
    float* out_r = channels[1] + start;
    for (std::size_t j = 0; j < run; ++j) {
      const float dry_l = out_l[j];
      const float dry_r = out_r[j];
      const float wet_l = lines_[0].process(dry_l + hiss_in_[0][j], delay_s_[0][j]);
      const float wet_r = lines_[1].process(dry_r + hiss_in_[1][j], delay_s_[1][j]);
      out_l[j] = dry_l * dry_gain_[j] + wet_l * wet_gain_[j];
      out_r[j] = dry_r * dry_gain_[j] + wet_r * wet_gain_[j];
    }
    if (run < count) return;
  }
}

}  // namespace ostrel_dsp
