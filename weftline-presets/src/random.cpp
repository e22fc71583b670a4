// Seed text form, seed finaliser and the generator's draws.
#include "weftline_presets/random.hpp"

#include <algorithm>
#include <cassert>

namespace weftline_presets {

std::string Seed::text() const {
  std::string out(TEXT_LENGTH, '0');
  for (size_t k = 0; k < TEXT_LENGTH; ++k) {
    const uint32_t shift = static_cast<uint32_t>(5 * (TEXT_LENGTH - 1 - k));
    out[k] = ALPHABET[(value >> shift) & 31u];
  }
  return out;
}

std::optional<Seed> Seed::parse(std::string_view text) {
  if (text.size() != TEXT_LENGTH) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const size_t digit = ALPHABET.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    value = (value << 5) | static_cast<uint32_t>(digit);
  }
  return Seed{value};
}

uint64_t Seed::rng() const { return finalise(value); }

uint64_t finalise(uint64_t value) {
  uint64_t z = value + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z = z ^ (z >> 31);
  return z == 0 ? 1 : z;
}

uint64_t Rng::step() {
  uint64_t x = state_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state_ = x;
  return x * 0x2545F4914F6CDD1Dull;
}

float Rng::uniform() { return uniform_of(step()); }

float Rng::uniform_of(uint64_t output) {
  // 24 bits fit a float's significand, so the scaling by 2^-24 is exact.
  return static_cast<float>(output >> 40) * 5.9604645e-8f;
}

uint32_t Rng::below(uint32_t n) {
  assert(n > 0);
  return static_cast<uint32_t>(step() % n);
}

bool Rng::coin(float p) { return uniform() < p; }

size_t Rng::weighted(std::span<const float> weights) {
  assert(!weights.empty());
  float total = 0.0f;
  for (float w : weights) total += w;
  float t = uniform() * total;
  size_t last_positive = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] > t) return i;
    t -= weights[i];
    if (weights[i] > 0.0f) last_positive = i;
  }
  // u x total can round up to total itself; that draw belongs to the last entry that can win.
  return last_positive;
}

float Rng::jitter(float level) {
  // The offset u x 0.2 - 0.1 is formed first and then added to the level; the other grouping
  // differs in the last place for some levels, and stored patches were made with this one.
  const float offset = uniform() * 0.2f - 0.1f;
  return std::clamp(level + offset, 0.0f, 1.0f);
}

}  // namespace weftline_presets
