// Two-word patch names.
#include "zorbel/names.hpp"

namespace zorbel::names {

// Joins an adjective and a noun with a space, taking two generator steps, adjective first;
// swapping them would change the names.
std::string name(weftline_presets::Rng& state) {
  const std::string_view adjective = ADJECTIVES[state.step() % ADJECTIVE_COUNT];
  const std::string_view noun = NOUNS[state.step() % NOUN_COUNT];
  std::string out;
  out.reserve(adjective.size() + 1 + noun.size());
  out.append(adjective).append(" ").append(noun);
  return out;
}

}  // namespace zorbel::names
