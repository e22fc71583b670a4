// Cutoff smoothing and resonance of the filter pair, once per control tick.
#include "zorbel_engine/filter_pair.hpp"

#include <cmath>
#include <numbers>

#include "zorbel_engine/control_period.hpp"
#include "zorbel_engine/diode_ring.hpp"
#include "zorbel_engine/fast_exp2.hpp"

namespace zorbel_engine {

namespace {
// Smooths the two cutoffs and derives the pair's integrator gains and resonance amounts. control()
// calls move() and then targets(), so targets() alone recomputes the outputs without advancing the
// glide. set_rate() gives both smoothers the coefficient that move() applies per tick. Gains and
// resonances are fetched by key, with a callback that computes them.
double clamp_travel(double x) noexcept { return std::fmin(CUTOFF_TRAVEL, std::fmax(0.0, x)); }
}  // namespace

void CutoffSmoother::set_rate(double rate2) noexcept {
  const double ticks = time_s * rate2 / STEPS_PER_TICK;
  // Up to one tick, zero included, the cutoff jumps to its target. At 10 ticks the coefficient is
  // 1 - e^-0.1, so each tick covers about 9.5 % of what remains.
  coefficient = ticks <= 1.0 ? 1.0 : 1.0 - std::exp(-1.0 / ticks);
}

void CutoffSmoother::move(double to) noexcept {
  target = to;
  // Landing exactly ends the endless approach, so the settled cutoff stops changing the gain keys.
  current = std::fabs(to - current) < 1e-9 ? to : current + coefficient * (to - current);
}

void FilterPair::set_rate(double rate2) noexcept {
  high.set_rate(rate2);
  low.set_rate(rate2);
}

void FilterPair::reset() noexcept {
  high.target = high.current = 0.0;
  low.target = low.current = CUTOFF_TRAVEL;
}

float resonance_k(double reso, double q_max) noexcept {
  const double r = std::fmin(1.0, std::fmax(0.0, reso));
  // Q rises geometrically from 0.707 at reso 0 to q_max at 1, within 0.5..40. At reso 0 the result
  // is 3 - 1.414 = 1.586.
  const double q = std::fmin(
      40.0,
      std::fmax(0.5, std::numbers::sqrt2 / 2.0 * std::pow(q_max / (std::numbers::sqrt2 / 2.0), r)));
  return static_cast<float>(3.0 - 1.0 / q);
}

double cutoff_gain(double octaves, double rate2) noexcept {
  if (std::isnan(octaves)) octaves = 0.0;
  return DiodeRing::integrator_gain(CUTOFF_BASE_HZ * fast_exp2(octaves), rate2);
}

void FilterPair::move(const FilterSettings& s) noexcept {
  const double u = clamp_travel(s.high_pass + s.high_pass_offset);
  const double w = clamp_travel(s.low_pass + s.low_pass_offset);
  high.move(u);
  low.move(s.stop && w < u ? u : w);
}

FilterTargets FilterPair::control(const FilterSettings& s, double rate2) noexcept {
  move(s);
  return targets(s, rate2);
}

FilterTargets FilterPair::targets(const FilterSettings& s, double rate2) noexcept {
  const double y = high.current;
  const double z = low.current;
  const double offset =
      s.cutoff_vib_oct + s.env_level * std::fmin(1.0, std::fmax(0.0, s.env)) * 4.0;
  const FilterPair::GainKey high_key{y + offset, rate2};
  // The smoothed cutoffs can cross while gliding even when their targets do not, so the stop is
  // applied again here.
  const FilterPair::GainKey low_key{(s.stop && y > z ? y : z) + offset, rate2};
  const std::array<float, 2> k = resonance.get(s.reso, [&] {
    return std::array<float, 2>{resonance_k(s.reso, Q_MAX_HP), resonance_k(s.reso, Q_MAX_LP)};
  });
  return {high_gain.get(high_key, [&] { return cutoff_gain(high_key.octaves, rate2); }),
          low_gain.get(low_key, [&] { return cutoff_gain(low_key.octaves, rate2); }), k[0], k[1]};
}

}  // namespace zorbel_engine
