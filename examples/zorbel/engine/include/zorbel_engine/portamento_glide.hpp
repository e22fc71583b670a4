// Glide of a voice's frequency toward its key, a one-pole lag in hertz at the control rate.
#pragma once

#include <cmath>
#include <limits>

#include "zorbel_engine/audio_taper.hpp"

namespace zorbel_engine {

struct PortamentoGlide {
  double rate = 1500.0;  // ticks per second
  double cached_time = std::numeric_limits<double>::quiet_NaN();
  double coefficient = 1.0;
  double scale = 1.0;  // 0.15 for unison stacks: they glide faster
  double value = 0.0;  // Hz
  bool initialised = false;

  void reset() noexcept {
    value = 0.0;
    initialised = false;
  }

  void set_scale(double s) noexcept {
    if (s != scale) {
      scale = s;
      cached_time = std::numeric_limits<double>::quiet_NaN();  // recompute at the next tick
    }
  }

  // time: the "Glide Time" knob (audio taper, up to 2 s); on: "Portamento".
  double tick(double time, bool on, double target_hz) noexcept {
    if (!on || !initialised) {
      value = target_hz;
      initialised = true;
      return value;
    }
    if (!(time == cached_time)) {
      cached_time = time;
      const double n = audio_taper::of(time) * 2.0 * scale * rate;
      coefficient = n > 1.0 ? 1.0 - std::exp(-1.0 / n) : 1.0;
    }
    value = std::fabs(target_hz - value) < 1e-6 ? target_hz
                                                 : value + coefficient * (target_hz - value);
    return value;
  }
};

}  // namespace zorbel_engine
