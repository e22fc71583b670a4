// Random patches by sound category: eight flavour recipes behind one seeded generator.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "weftline_presets/random.hpp"

namespace zorbel {

inline constexpr uint32_t FLAVOUR_COUNT = 8;
// Flavour names by index; a patch's category is its flavour's name.
inline constexpr std::array<std::string_view, FLAVOUR_COUNT> FLAVOURS = {
    "Bass", "Keys", "Poly", "Brass", "Pad", "Lead", "Pluck", "FX"};

// The flavour a seed leads to, without generating the patch.
uint32_t flavour_of(weftline_presets::Seed seed);

// Runs one flavour's recipe from the given defaults (one per parameter, table order) and returns
// every parameter value. `current` supplies only the output level the patch keeps.
std::vector<float> flavour_values(uint32_t flavour, weftline_presets::Rng& state,
                                  std::span<const float> defaults, std::span<const float> current);

// A random patch over the given defaults: one step picks the flavour, its recipe sets the values,
// then the name is drawn. Advances `state`.
weftline_presets::RandomPatch random_patch(weftline_presets::Rng& state,
                                           std::span<const float> defaults,
                                           std::span<const float> current);

// The default of every row of `PARAMS`, in table order.
std::span<const float> param_defaults();

// The same over `PARAMS` (the product's generator hook).
weftline_presets::RandomPatch random_sound(weftline_presets::Rng& state,
                                           std::span<const float> current);

}  // namespace zorbel
