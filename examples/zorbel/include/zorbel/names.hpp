// Two-word patch names ("Eerie Muffin") drawn from a fixed vocabulary.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "weftline_presets/random.hpp"

namespace zorbel::names {

inline constexpr size_t ADJECTIVE_COUNT = 824;
inline constexpr size_t NOUN_COUNT = 193;

extern const std::array<std::string_view, ADJECTIVE_COUNT> ADJECTIVES;
extern const std::array<std::string_view, NOUN_COUNT> NOUNS;

// "{adjective} {noun}": one step picks the adjective, the next the noun.
std::string name(weftline_presets::Rng& state);

}  // namespace zorbel::names
