// Two-word patch names.
#include "weftline/names.hpp"

namespace weftline::names {

std::string name(Rng& state) {
  // Drawing the two words in separate statements fixes their order, so equal generator states give
  // equal names.
  const std::string_view adjective = ADJECTIVES[state.step() % ADJECTIVE_COUNT];
  const std::string_view noun = NOUNS[state.step() % NOUN_COUNT];
  std::string out;
  out.reserve(adjective.size() + 1 + noun.size());
  out.append(adjective).append(" ").append(noun);
  return out;
}

}  // namespace weftline::names
