// Noise seeds drawn from a process-wide counter, and the rate-dependent noise constants.
#include "zorbel_engine/avalanche_noise.hpp"

#include <atomic>
#include <cmath>
#include <numbers>

namespace zorbel_engine {

namespace {
// Gives each noise generator its own seed and derives the filter poles and gain for a bank's
// lanes. configure must run before set_rate, which reads the corner frequencies it copies.
std::atomic<uint64_t> instance_count{0};
}

AvalancheNoise::AvalancheNoise() noexcept {
  const uint64_t n = instance_count.fetch_add(1, std::memory_order_relaxed) + 1;
  seed = (n + 1) * GOLDEN;
  if (seed == 0) seed = GOLDEN;
}

float noise_pole(double hz, double rate2) noexcept {
  const double f = std::fmin(0.45 * rate2, std::fmax(0.0, hz));
  // The 0.45 limit keeps the tangent finite; a corner at a quarter of rate2 gives t = 1 and a
  // result of 0.5.
  const double t = std::tan(std::numbers::pi * f / rate2);
  return static_cast<float>(std::fmin(0.999, std::fmax(1e-5, t / (1.0 + t))));
}

template <class T>
void NoiseBank<T>::configure(const std::array<AvalancheNoise, COUNT>& noises) noexcept {
  // Only seeds differ by lane; the other settings come from the first noise.
  for (int lane = 0; lane < COUNT; ++lane) seed[lane] = noises[lane].seed;
  white_hz = noises[0].white_hz;
  slow_hz = noises[0].slow_hz;
  white_weight = static_cast<float>(noises[0].white_weight);
  slow_weight = static_cast<float>(noises[0].slow_weight);
}

template <class T>
void NoiseBank<T>::set_rate(double rate2) noexcept {
  white_pole = noise_pole(white_hz, rate2);
  slow_pole = noise_pole(slow_hz, rate2);
  gain = static_cast<float>(std::sqrt(rate2 / 96000.0));
}

template struct NoiseBank<float>;
template struct NoiseBank<Lanes>;

}  // namespace zorbel_engine
