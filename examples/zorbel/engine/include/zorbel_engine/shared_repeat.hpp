// The engine's repeat clock: retriggers held notes and gates them for the first half of each period.
#pragma once

#include <cmath>

#include "zorbel_engine/repeat_clock.hpp"

namespace zorbel_engine {

struct RepeatSettings {
  double speed = 0.5;      // knob position (free rate)
  double synced_hz = 0.0;  // > 0 overrides the free rate
};

struct SharedRepeat {
  double rate = 1500.0;  // ticks per second
  double phase = 0.0;    // 0..1
  bool repeat_gate = false;
  bool repeat_fired = false;
  bool held = false;  // some gate was on at the previous tick

  void reset() noexcept {
    phase = 0.0;
    repeat_gate = false;
    repeat_fired = false;
    held = false;
  }

  void tick(bool any_rise, bool any_gate, const RepeatSettings& s) noexcept {
    if (any_rise && !held) {
      // The first key of a phrase restarts the clock so that it fires on the key itself.
      phase = 0.0;
      repeat_fired = true;
      repeat_gate = true;
      held = any_gate;
      return;
    }
    held = any_gate;
    const double hz = s.synced_hz > 0.0 ? s.synced_hz : free_rate_hz(s.speed);
    // At most a quarter period per tick, so a fast clock still shows its gate's two halves.
    phase += std::fmin(hz / rate, 0.25);
    repeat_fired = phase >= 1.0;
    if (repeat_fired) phase -= 1.0;
    repeat_gate = phase < 0.5;
  }
};

}  // namespace zorbel_engine
