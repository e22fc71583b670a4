// Control-rate side of a lane's high-pass/low-pass pair: cutoff smoothing in knob travel, the
// "Stop" link between the two cutoffs, envelope and vibrato offsets, and resonance.
#pragma once

#include <array>

#include "zorbel_engine/last_result.hpp"

namespace zorbel_engine {

// Cutoffs in knob travel: 0..10 octaves above 20 Hz.
inline constexpr double CUTOFF_BASE_HZ = 20.0;
inline constexpr double CUTOFF_TRAVEL = 10.0;
inline constexpr double Q_MAX_LP = 4.745516424600006;
inline constexpr double Q_MAX_HP = 3.7043124362790016;

// One-pole smoother of a cutoff position, run once per control tick.
struct CutoffSmoother {
  double time_s = 0.005;
  double target = 0.0;
  double current = 0.0;
  double coefficient = 1.0;

  void set_rate(double rate2) noexcept;  // control rate = rate2 / 64
  void move(double to) noexcept;
};

// The lane's filter settings for one tick, panel modulations included.
struct FilterSettings {
  double high_pass = 0.0;  // knob travel
  double low_pass = CUTOFF_TRAVEL;
  double high_pass_offset = 0.0;
  double low_pass_offset = 0.0;
  bool stop = false;  // the low-pass cutoff never goes below the high-pass cutoff
  double reso = 0.0;  // 0..1
  double env = 0.0;   // envelope amount, 0..1 = up to 4 octaves
  double cutoff_vib_oct = 0.0;
  double env_level = 0.0;
};

// What the audio side of the pair gets for the next control period.
struct FilterTargets {
  double high_pass_gain;  // integrator gains at the 2x rate
  double low_pass_gain;
  float high_pass_k;  // resonance gains, 3 - 1/Q
  float low_pass_k;
};

struct FilterPair {
  CutoffSmoother high;
  CutoffSmoother low;
  // pure results of the last tick: integrator gains by (octaves, rate2), resonance gains by reso
  struct GainKey {
    double octaves, rate2;
  };
  LastResult<GainKey, double> high_gain, low_gain;
  LastResult<double, std::array<float, 2>> resonance;

  void set_rate(double rate2) noexcept;
  void reset() noexcept;  // high pass fully open at 0, low pass at 10
  FilterTargets control(const FilterSettings& settings, double rate2) noexcept;  // move, targets
  // The two halves of a tick: the smoothers' step, and what the audio side gets from them.
  void move(const FilterSettings& settings) noexcept;
  FilterTargets targets(const FilterSettings& settings, double rate2) noexcept;
};

// 3 - 1/Q for a resonance knob r (0..1) and the stage's Q at r = 1.
float resonance_k(double reso, double q_max) noexcept;

// Integrator gain of a cutoff position in octaves above 20 Hz (20 Hz when NaN).
double cutoff_gain(double octaves, double rate2) noexcept;

}  // namespace zorbel_engine
