// An eight-line feedback delay network reverb with a Hadamard mixing matrix.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ostrel_dsp/fx/kernel.hpp"
#include "ostrel_dsp/lanes.hpp"

namespace ostrel_dsp {

struct ReverbParams {
  float size = 0.5f;      // 0..1: line lengths 0.2 .. 2.0 times the base lengths
  float decay_s = 2.5f;   // time for a 60 dB fall
  float damp = 0.4f;      // 0..1: loop low-pass from 20 kHz down to 500 Hz
  float mix = 0.3f;       // 0..1
  float low_cut_hz = 150.0f;
  bool on = false;
};

// How long the reverb of a full-scale sound takes to fall below `floor_db` (negative): its decay
// time is for 60 dB, after its longest line's first pass; 0 when the reverb is off.
double reverb_tail_s(const ReverbParams& params, double floor_db) noexcept;

class FdnReverb {
 public:
  using Params = ReverbParams;
  static constexpr std::size_t LINES = 8;
  // Base line lengths in seconds: mutually prime-ish so that the echoes do not pile up.
  static constexpr std::array<float, LINES> BASE_S = {0.0297f, 0.0371f, 0.0411f, 0.0437f,
                                                      0.0533f, 0.0597f, 0.0671f, 0.0793f};

  explicit FdnReverb(float sample_rate);
  FdnReverb(const FdnReverb&) = delete;
  FdnReverb& operator=(const FdnReverb&) = delete;
  FdnReverb(FdnReverb&&) noexcept = default;
  FdnReverb& operator=(FdnReverb&&) noexcept = default;

  void set_params(const ReverbParams& params) noexcept;
  void clear() noexcept;
  void reset() noexcept;
  bool active() const noexcept { return level_.active(); }

  // audio thread
  StereoFrame process(float left, float right) noexcept;
  // audio thread
  void process_block(std::span<float> left, std::span<float> right) noexcept;

  float loop_gain() const noexcept { return loop_gain_; }
  float size_scale() const noexcept { return scale_current_; }
  float low_cut_hz() const noexcept { return low_cut_hz_; }
  std::size_t frame_count() const noexcept { return ring_.size() / LINES; }
  const WetLevel& level() const noexcept { return level_; }

 private:
  struct HighPass {
    float ic1 = 0.0f;
    float ic2 = 0.0f;
  };

  void apply_size_and_decay() noexcept;

  // memory: one frame of LINES samples per time step, interleaved
  std::vector<float> ring_;
  uint32_t frame_mask_;
  uint32_t position_ = 0;  // most recently written frame
  float read_limit_;
  // per line, lines 0-3 in the first half and 4-7 in the second
  Lanes base_[2];
  Lanes phase_[2];
  float phase_increment_;
  Lanes damp_state_[2];
  // loop
  float damp_pole_ = 0.0f;
  float loop_gain_ = 0.0f;
  float decay_s_ = 2.5f;
  // size glide
  float scale_current_ = 1.1f;
  float scale_target_ = 1.1f;
  float scale_coefficient_;
  bool scale_initialised_ = true;
  // input low cut (state-variable high-pass, shared coefficients)
  float a1_ = 0.0f;
  float a2_ = 0.0f;
  float a3_ = 0.0f;
  float low_cut_hz_ = 0.0f;
  HighPass high_pass_[2];
  float sample_rate_;
  WetLevel level_;
};

}  // namespace ostrel_dsp
