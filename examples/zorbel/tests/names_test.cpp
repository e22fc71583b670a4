// The patch names' vocabulary and how a name is drawn.
#include "zorbel/names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <span>

namespace zorbel::names {
namespace {

using weftline_presets::Rng;
using weftline_presets::Seed;

// The first and last words pin both ends of each list, and a set as large as the declared count
// shows that no word occurs twice.
TEST(Names, VocabularyIsCompleteAndDistinct) {
  EXPECT_EQ(ADJECTIVES.front(), "Absent");
  EXPECT_EQ(ADJECTIVES.back(), "Zesty");
  EXPECT_EQ(NOUNS.front(), "Apron");
  EXPECT_EQ(NOUNS.back(), "Zipper");
  const std::set<std::string_view> adjectives(ADJECTIVES.begin(), ADJECTIVES.end());
  const std::set<std::string_view> nouns(NOUNS.begin(), NOUNS.end());
  EXPECT_EQ(adjectives.size(), ADJECTIVE_COUNT);
  EXPECT_EQ(nouns.size(), NOUN_COUNT);
  for (auto list :
       {std::span<const std::string_view>(ADJECTIVES), std::span<const std::string_view>(NOUNS)}) {
    for (std::string_view w : list) {
      ASSERT_FALSE(w.empty());
      EXPECT_TRUE(w[0] >= 'A' && w[0] <= 'Z') << w;
      // name() joins its two words with one space, so a space inside a word would blur where the
      // adjective ends.
      EXPECT_EQ(w.find(' '), std::string_view::npos) << w;
    }
  }
}

TEST(Names, TwoStepsGiveAdjectiveAndNoun) {
  Rng r(Seed{0}.rng());
  // The copy replays the draw from the same state: its first step picks the adjective, its second
  // the noun.
  Rng copy = r;
  const std::string n = name(r);
  const uint64_t a = copy.step();
  const uint64_t b = copy.step();
  EXPECT_EQ(n, std::string(ADJECTIVES[a % 824]) + " " + std::string(NOUNS[b % 193]));
  // Equal states show that name() used two steps, so whatever draws next from the generator is not
  // shifted.
  EXPECT_EQ(r.state(), copy.state());
}

}  // namespace
}  // namespace zorbel::names
