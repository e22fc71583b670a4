// A linear ramp that reaches a new control value in a fixed number of per-sample steps.
#pragma once

namespace ostrel_dsp {

// A control value set once per block (typically every 32 samples) and walked there sample by sample
// so that block-rate changes do not step audibly. With factor = 1/N the ramp reaches its target after
// N calls of `advance` (exactly, when N is a power of two).
struct BlockRamp {
  double factor = 0.03125;
  double current = 0.0;
  double target = 0.0;
  double step = 0.0;

  // Starts a new segment from the previous target: after 1/factor advances, current == value.
  void set_target(double value) noexcept {
    current = target;
    step = (value - target) * factor;
    target = value;
  }

  // Sets current and target at once, with no ramp.
  void jump(double value) noexcept {
    current = value;
    target = value;
    step = 0.0;
  }

  // audio thread
  double advance() noexcept {
    current += step;
    return current;
  }
};

}  // namespace ostrel_dsp
