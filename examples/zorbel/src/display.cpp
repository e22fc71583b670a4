// Display functions of the synth's parameters: stored value <-> the number the user reads and types.
#include "zorbel/display.hpp"

#include <cmath>
#include <limits>

#include "zorbel_engine/audio_taper.hpp"
#include "zorbel_engine/effect_vco.hpp"
#include "zorbel_engine/repeat_clock.hpp"

namespace zorbel::display {
namespace {

// ln 7.5, ln 12.5, ln 500 and ln 81: the spans of the exponential sweeps.
constexpr double LN_7_5 = 2.0149030205422647;
constexpr double LN_12_5 = 2.5257286443082556;
constexpr double LN_500 = 6.214608098422191;
constexpr double LN_81 = 4.394449154672439;
// The audio taper's scale: 1 - TAPER_SCALE * (1 - 81^(c - 1)) is exactly 1 at c = 1 and within
// 5e-12 of (81^c - 1) / 80 everywhere.
constexpr double TAPER_SCALE = 1.0124999999963293;

double unit_limited(double v) { return std::fmin(1.0, std::fmax(0.0, v)); }

// Inverse of the audio taper A for a shown fraction a = A(c) of the full scale.
double taper_position(double a) { return std::log((1.0 - a) / -TAPER_SCALE + 1.0) / LN_81 + 1.0; }

}  // namespace

float percent(float v) { return 100.0f * v; }
float from_percent(float d) { return d / 100.0f; }

float coarse_semitones(float v) {
  return static_cast<float>(12.0 * std::log2(zorbel_engine::coarse_ratio(v)));
}
float coarse_position(float d) {
  const auto ratio_above_one = static_cast<float>(std::exp2(static_cast<double>(d) / 12.0) - 1.0);
  return ratio_above_one / 3.0f;
}

float fine_cents(float v) { return 50.0f * v; }
float fine_position(float d) { return d / 50.0f; }

float cutoff_hz(float v) { return static_cast<float>(20.0 * std::exp2(static_cast<double>(v))); }
float cutoff_marks(float d) { return static_cast<float>(std::log2(static_cast<double>(d) / 20.0)); }

float attack_seconds(float v) {
  const double x = v;
  if (x < 0.0) return 0.002f;
  return static_cast<float>(0.002 * std::pow(500.0, std::fmin(x, 1.0)));
}
float attack_position(float d) {
  return static_cast<float>(std::log(static_cast<double>(d) / 0.002) / LN_500);
}

float decay_seconds(float v) {
  const double c = unit_limited(v);
  if (c >= 1.0) return std::numeric_limits<float>::infinity();
  const double rest = 1.0 - c;
  return static_cast<float>(0.15 / (rest * rest * rest));
}
float decay_position(float d) {
  return static_cast<float>(1.0 - std::pow(0.15 / static_cast<double>(d), 1.0 / 3.0));
}

float vibrato_hz(float v) { return static_cast<float>(2.0 * std::exp(LN_7_5 * unit_limited(v))); }
float vibrato_position(float d) {
  return static_cast<float>(std::log(0.5 * static_cast<double>(d)) / LN_7_5);
}

float vibrato_depth_hz(float v) {
  return static_cast<float>(27.0 * zorbel_engine::audio_taper::of(v));
}
float vibrato_depth_position(float d) {
  return static_cast<float>(taper_position(static_cast<double>(d) / 27.0));
}

float repeat_hz(float v) { return static_cast<float>(zorbel_engine::free_rate_hz(v, 0.0)); }
float repeat_position(float d) {
  return static_cast<float>(std::log(0.5 * static_cast<double>(d)) / LN_12_5);
}

float glide_seconds(float v) { return static_cast<float>(2.0 * zorbel_engine::audio_taper::of(v)); }
float glide_position(float d) {
  return static_cast<float>(taper_position(0.5 * static_cast<double>(d)));
}

float gain_db(float v) { return 20.0f * std::log10(v); }
float gain_linear(float d) { return std::pow(10.0f, d / 20.0f); }

}  // namespace zorbel::display
