// Patch seeds, the patch generator's random numbers (xorshift64*) and the record a recipe returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace weftline_presets {

// A patch seed: 25 bits, shown as five characters of a 32-letter alphabet without I, L, O, U,
// most significant group first, so that a seed can be read aloud and typed back.
struct Seed {
  static constexpr uint32_t BITS = 25;
  static constexpr uint32_t MASK = (1u << BITS) - 1;
  static constexpr std::string_view ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  static constexpr size_t TEXT_LENGTH = 5;

  uint32_t value = 0;

  // The five-character form; bits above the 25th are not shown.
  std::string text() const;
  // Reads the five-character form (letters in either case); nothing for anything else.
  static std::optional<Seed> parse(std::string_view text);
  // The initial random state for this seed (SplitMix64 finaliser); never 0.
  uint64_t rng() const;

  friend bool operator==(Seed, Seed) = default;
};

// The SplitMix64 finaliser behind Seed::rng, over any 64-bit value; never 0.
uint64_t finalise(uint64_t value);

// xorshift64* over a state that is never 0. Every draw advances the state by one step, so the
// number and order of draws is part of what a seed means.
class Rng {
 public:
  explicit Rng(uint64_t state) : state_(state == 0 ? 1 : state) {}

  uint64_t state() const { return state_; }

  // One step: the new state multiplied by the output constant.
  uint64_t step();
  // Uniform in [0, 1): the top 24 bits of one output, exact in single precision.
  float uniform();
  // The uniform value an output of `step` stands for.
  static float uniform_of(uint64_t output);
  // Output of one step modulo n (n > 0).
  uint32_t below(uint32_t n);
  // True with probability p: one uniform draw below p.
  bool coin(float p);
  // Index of a weighted choice: t = u x (sum of weights); the first entry whose weight exceeds
  // what is left of t after subtracting the weights before it. Entries of weight 0 never win.
  size_t weighted(std::span<const float> weights);
  // clamp(level + (u x 0.2 - 0.1), 0, 1), in single precision.
  float jitter(float level);

 private:
  uint64_t state_;
};

// One generated patch: every parameter value in table order, its name and its category.
struct RandomPatch {
  std::vector<float> values;
  std::string name;
  std::string category;
  std::string label;  // "Random {category}"
};

// What a product hands the framework to make random patches: the generator proper, which
// advances the state, and the sound category (flavour) a seed leads to, found without generating.
using RandomSoundFn = RandomPatch (*)(Rng& state, std::span<const float> current_values);
using SeedFlavourFn = uint32_t (*)(Seed seed);

}  // namespace weftline_presets
