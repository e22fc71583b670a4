// VCO 2 ratios under the three tuning systems, its frequency and the knob's text.
#include "zorbel_engine/effect_vco.hpp"

#include <array>
#include <cstdio>

#include "zorbel_engine/fast_exp2.hpp"

namespace zorbel_engine {

namespace {

// Must stay at twelve entries, rising within one octave; describe() needs each denominator to be
// at most 32 to print it as a fraction.
constexpr std::array<double, 12> JUST_RATIOS = {1.0,       16.0 / 15.0, 9.0 / 8.0,   6.0 / 5.0,
                                                5.0 / 4.0, 4.0 / 3.0,   45.0 / 32.0, 3.0 / 2.0,
                                                8.0 / 5.0, 5.0 / 3.0,   9.0 / 5.0,   15.0 / 8.0};

constexpr std::array<const char*, 12> INTERVAL_NAMES = {
    "unison",  "minor 2nd", "major 2nd", "minor 3rd", "major 3rd", "4th",
    "tritone", "5th",       "minor 6th", "major 6th", "minor 7th", "major 7th"};

// Picks the candidate nearest to r in log2 distance, so closeness is judged by pitch rather than
// by linear difference. Values below 1 give 1.0, and NaN does too because its comparisons all
// fail.
double just_ratio(double r) noexcept {
  double best = 1.0;
  double best_distance = std::fabs(std::log2(1.0 / r));
  for (double octave : {1.0, 2.0}) {
    for (double ratio : JUST_RATIOS) {
      const double candidate = octave * ratio;
      const double distance = std::fabs(std::log2(candidate / r));
      if (distance < best_distance) {
        best = candidate;
        best_distance = distance;
      }
    }
  }
  // The loop tops out at 2 * 15/8 = 3.75, so the double octave needs its own test.
  if (std::fabs(std::log2(4.0 / r)) < best_distance) best = 4.0;
  return best;
}

std::string interval_name(int semitones) {
  if (semitones == 12) return "octave";
  if (semitones == 24) return "two octaves";
  // The second modulo keeps the index in 0..11 for negative input: -1 becomes 11, "major 7th".
  std::string name = INTERVAL_NAMES[static_cast<size_t>(((semitones % 12) + 12) % 12)];
  if (semitones > 12 && semitones < 24) name.insert(0, "octave + ");
  return name;
}

std::string three_decimals(double x) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.3f", x);
  return text.data();
}

}  // namespace

// For a coarse ratio of 1.3, Equal rounds 4.54 semitones to 5 and gives 1.335, Just gives 4/3, and
// Free keeps 1.3.
double coarse_ratio_tuned(Tuning tuning, double x) noexcept {
  const double r = coarse_ratio(x);
  switch (tuning) {
    case Tuning::Equal:
      return std::exp2(std::floor(12.0 * std::log2(r) + 0.5) / 12.0);
    case Tuning::Just:
      return just_ratio(r);
    case Tuning::Free:
      break;
  }
  return r;
}

double hertz(const Vco2Settings& settings, double pitch_oct) noexcept {
  const double ratio = coarse_ratio_tuned(settings.tuning, settings.interval);
  // Full travel is 50 cents either way, expressed in octaves. fmax drops a NaN, so a NaN fine ends
  // up as -1.
  const double fine = std::fmin(1.0, std::fmax(-1.0, settings.fine)) * 50.0 / 1200.0;
  // Fixed mode returns before pitch_oct and times_four are used.
  if (settings.fixed) return RING_FIX_HZ * ratio * fast_exp2(fine);
  const double m = settings.times_four ? 4.0 : 1.0;
  double exponent = pitch_oct + fine;
  // A NaN pitch also discards fine, leaving C2_HZ * ratio * m.
  if (std::isnan(exponent)) exponent = 0.0;
  return C2_HZ * ratio * m * fast_exp2(exponent);
}

std::string describe(Tuning tuning, double x) {
  const double ratio = coarse_ratio_tuned(tuning, x);
  const double semitones = 12.0 * std::log2(ratio);
  const int s = static_cast<int>(std::floor(semitones + 0.5));
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "literal" + string.
  std::string text = "x";
  text += three_decimals(ratio);
  text += ", ";
  text += interval_name(s);
  if (tuning == Tuning::Just) {
    std::string fraction = three_decimals(ratio);
    // Trying denominators upwards finds lowest terms first, so 1.40625 prints as 45/32. The
    // tolerance absorbs rounding in ratios such as 16/15.
    for (int d = 1; d <= 32; ++d) {
      const double n = std::round(d * ratio);
      if (std::fabs(d * ratio - n) < 1e-9) {
        fraction = std::to_string(static_cast<long>(n)) + "/" + std::to_string(d);
        break;
      }
    }
    text += " (";
    text += fraction;
    text += ")";
  } else if (tuning == Tuning::Free) {
    // Offset from the nearest semitone: 1.3 reads "x1.300, 4th -46 cents".
    const auto cents = static_cast<long>(std::floor((semitones - s) * 100.0 + 0.5));
    if (cents != 0) {
      text += cents > 0 ? " +" : " -";
      text += std::to_string(std::labs(cents));
      text += " cents";
    }
  }
  return text;
}

}  // namespace zorbel_engine
