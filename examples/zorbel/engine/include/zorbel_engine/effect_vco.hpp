// VCO 2 of the effect section: coarse ratio, tuning systems and the knob's description text.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zorbel_engine {

enum class Tuning : uint8_t { Free, Just, Equal };

// Frequency ratio of VCO 2 to the key's 8' pitch for a knob position: 1..4.
inline double coarse_ratio(double x) noexcept {
  return std::fmin(1.0, std::fmax(0.0, x)) * 3.0 + 1.0;
}

// The coarse ratio as the tuning system plays it: Free as is, Equal at the nearest semitone, Just
// at the nearest just interval (in one or two octaves, or the double octave).
double coarse_ratio_tuned(Tuning tuning, double x) noexcept;

// What VCO 2 is set to: knob position, tuning, fine offset (-1..1 = -+50 cents) and the flags the
// effect select implies.
struct Vco2Settings {
  Tuning tuning = Tuning::Free;
  double interval = 0.0;    // "VCO 2" knob, 0..1
  double fine = 0.0;        // "Fine", -1..1
  bool times_four = false;  // Ring Hi and Pitched Noise play two octaves up
  bool fixed = false;       // Ring Fix: 110 Hz times the ratio, whatever the key
};

inline constexpr double C2_HZ = 65.40639132514966;
inline constexpr double RING_FIX_HZ = 110.0;

// VCO 2 frequency for a pitch in octaves above C2 (a NaN pitch plays C2).
double hertz(const Vco2Settings& settings, double pitch_oct) noexcept;

// Text of the "VCO 2" knob, e.g. "x2.500, octave + major 3rd (5/2)".
std::string describe(Tuning tuning, double x);

}  // namespace zorbel_engine
