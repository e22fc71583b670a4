// The engine's shared vibrato LFO: a triangle at 2..15 Hz, the matrix's LFO source.
#pragma once

#include <cmath>

namespace zorbel_engine {

struct VibratoLfo {
  double rate = 1500.0;  // ticks per second
  double phase = 0.0;    // 0..1
  double delay = 0.0;
  double output = 0.0;  // triangle -1..1
  double vibrato_hz = 0.0;
  double cutoff_octaves = 0.0;

  void reset() noexcept {
    phase = 0.0;
    delay = 0.0;
    output = 0.0;
    vibrato_hz = 0.0;
    cutoff_octaves = 0.0;
  }

  // Triangle through 0 at phase 0 rising to +1 at 0.25.
  static double triangle(double phi) noexcept {
    if (phi < 0.25) return 4.0 * phi;
    if (phi < 0.75) return 2.0 - 4.0 * phi;
    return 4.0 * phi - 4.0;
  }

  // speed: knob plus modulation, 0..1 maps to 2 * 7.5^speed Hz. Returns the new output, which is
  // the triangle at the phase before the step.
  double tick(double speed) noexcept {
    output = triangle(phase);
    const double s = std::fmin(1.0, std::fmax(0.0, speed));
    phase += 2.0 * std::exp(s * 2.0149030205422647) / rate;
    phase -= std::floor(phase);
    return output;
  }
};

}  // namespace zorbel_engine
