// The stereo effects section behind the voice mix: trim, chorus, delay, reverb, output gain,
// level meter and limiter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ostrel_dsp/fx/chorus.hpp"
#include "ostrel_dsp/fx/delay.hpp"
#include "ostrel_dsp/fx/kernel.hpp"
#include "ostrel_dsp/fx/limiter.hpp"
#include "ostrel_dsp/fx/reverb.hpp"
#include "zorbel_engine/row_ranges.hpp"

namespace zorbel_engine {

// Parameter rows the chain answers to: Trim to Delay Colour ("Limit" and the reverb's low cut
// sit among them), apart from the matrix and "Fix".
namespace fx_row {
using namespace row;
inline constexpr uint32_t FIRST = TRIM;
inline constexpr uint32_t LAST = DELAY_COLOUR;
}  // namespace fx_row

class FxChain {
 public:
  // The engine hands the chain chunks of at most this many frames.
  static constexpr std::size_t MAX_CHUNK = 64;

  explicit FxChain(double sample_rate);
  FxChain(const FxChain&) = delete;
  FxChain& operator=(const FxChain&) = delete;
  FxChain(FxChain&&) noexcept = default;
  FxChain& operator=(FxChain&&) noexcept = default;

  // audio thread: takes a row's value (already in the row's range) if the row is an effect row.
  bool set_param(uint32_t index, float value) noexcept;
  // audio thread: once per block, before processing; re-derives kernel settings when needed.
  void update() noexcept;
  // audio thread: the host tempo before each block; re-derives the delay time only with sync on.
  void set_tempo(float bpm) noexcept;

  // audio thread: one frame's trim gain; the engine multiplies that frame's mix by it.
  double advance_trim() noexcept {
    if (trim_remaining_ > 0) {
      --trim_remaining_;
      trim_current_ = trim_remaining_ == 0 ? trim_target_ : trim_current_ + trim_step_;
    }
    return trim_current_;
  }

  // audio thread: n frames (every buffer holds at least n) through the effects, the output gain
  // and the limiter.
  void process(const double* left, const double* right, const double* mono, double gain,
               float* out_left, float* out_right, float* out_mono, std::size_t n) noexcept;

  // audio thread: silences everything, keeps the parameters.
  void reset() noexcept;
  // How long a full-scale sound entering the chain takes to fall below `floor_db` (negative) at
  // its output, for the current settings: the delay's echoes, then the reverb, the chorus and the
  // limiter's look-ahead.
  double tail_s(double floor_db) const noexcept;

  // audio thread: the largest |input| per channel since the last call, then cleared.
  std::pair<float, float> take_peak() noexcept {
    const std::pair<float, float> peak = {peak_left_, peak_right_};
    peak_left_ = 0.0f;
    peak_right_ = 0.0f;
    return peak;
  }
  // Decaying maximum of the processed signal before the output gain.
  double level() const noexcept { return level_; }

  // Views for the engine's tools and tests.
  float tempo() const noexcept { return tempo_; }
  bool dirty() const noexcept { return dirty_; }
  float chorus_depth() const noexcept { return applied_depth_; }
  double trim_gain() const noexcept { return trim_current_; }
  const ostrel_dsp::StereoChorus& chorus() const noexcept { return chorus_; }
  const ostrel_dsp::StereoDelay& delay() const noexcept { return delay_; }
  const ostrel_dsp::FdnReverb& reverb() const noexcept { return reverb_; }
  const ostrel_dsp::Bypassable<ostrel_dsp::StereoLimiter>& limiter() const noexcept {
    return limiter_;
  }

 private:
  void push_settings() noexcept;
  ostrel_dsp::ChorusParams chorus_params() const noexcept;

  // kernels
  ostrel_dsp::StereoChorus chorus_;
  ostrel_dsp::StereoDelay delay_;
  ostrel_dsp::FdnReverb reverb_;
  ostrel_dsp::Bypassable<ostrel_dsp::StereoLimiter> limiter_;

  // parameters
  ostrel_dsp::ChorusParams chorus_settings_;
  ostrel_dsp::DelayParams delay_settings_;
  ostrel_dsp::ReverbParams reverb_settings_;
  float trim_db_ = 0.0f;
  bool limit_ = false;

  // trim ramp
  double trim_current_ = 1.0;
  double trim_target_ = 1.0;
  double trim_step_ = 0.0;
  uint32_t trim_remaining_ = 0;
  uint32_t trim_length_;

  // meters
  float peak_left_ = 0.0f;
  float peak_right_ = 0.0f;
  double level_ = 0.0;
  double level_decay_;

  // chorus depth glide, counted in calls of process
  float applied_depth_ = 1.0f;
  float depth_target_ = 1.0f;
  float depth_coefficient_;

  float tempo_ = 120.0f;
  bool dirty_ = false;
};

}  // namespace zorbel_engine
