// Rates of the repeat (retrigger) clock: free-running and tempo-synced, with the division table.
#pragma once

#include <array>
#include <cmath>

namespace zorbel_engine {

// Free-running repeat rate for a knob position: 2 * 12.5^position Hz (2 to 25 Hz). The second
// argument is the modulation offset added to the position before limiting.
inline double free_rate_hz(double position, double offset = 0.0) noexcept {
  double c = position + offset;
  if (std::isnan(c)) c = 0.0;
  c = std::fmin(1.0, std::fmax(0.0, c));
  return 2.0 * std::pow(12.5, c);
}

// A note length of the synced clock, longest first.
struct RateDivision {
  const char* label;
  double beats;

  static const RateDivision& for_position(double position) noexcept;
};

inline constexpr std::array<RateDivision, 20> RATE_DIVISIONS = {{
    {"4/1", 16.0},      {"2/1", 8.0},        {"1/1.", 6.0},      {"1/1", 4.0},
    {"1/2.", 3.0},      {"1/1T", 8.0 / 3.0}, {"1/2", 2.0},       {"1/4.", 1.5},
    {"1/2T", 4.0 / 3.0}, {"1/4", 1.0},        {"1/8.", 0.75},     {"1/4T", 2.0 / 3.0},
    {"1/8", 0.5},       {"1/16.", 0.375},    {"1/8T", 1.0 / 3.0}, {"1/16", 0.25},
    {"1/32.", 0.1875},  {"1/16T", 1.0 / 6.0}, {"1/32", 0.125},    {"1/32T", 1.0 / 12.0},
}};

// Row of the division table for a knob position (20 equal steps; NaN gives the first row).
inline int division_index(double position) noexcept {
  if (std::isnan(position)) return 0;
  const double c = std::fmin(1.0, std::fmax(0.0, position));
  const int i = static_cast<int>(std::floor(c * 20.0));
  return i > 19 ? 19 : i;
}

inline const RateDivision& RateDivision::for_position(double position) noexcept {
  return RATE_DIVISIONS[division_index(position)];
}

// Synced repeat rate in Hz for a knob position and tempo, limited to 0.05..60 Hz.
inline double synced_hz(double position, double tempo_bpm) noexcept {
  const double hz = tempo_bpm / 60.0 / RATE_DIVISIONS[division_index(position)].beats;
  return std::fmin(60.0, std::fmax(0.05, hz));
}

}  // namespace zorbel_engine
