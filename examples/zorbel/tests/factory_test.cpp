// The factory presets: list, compiled texts against the generator, and how they load.
#include "zorbel/factory.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "weftline_presets/random.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/params.hpp"

namespace zorbel {
namespace {

using weftline_model::Preset;

// The generator's values for an entry, before the factory's own Gain and published values.
std::vector<float> generated_values(const FactorySeed& entry) {
  weftline_presets::Rng state(weftline_presets::Seed::parse(entry.seed)->rng());
  return random_sound(state, param_defaults()).values;
}

// C++ source of the compiled texts, one adjacent string literal per line.
std::string factory_texts_source() {
  auto quoted = [](std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n') {
        out += "\\n";
        continue;
      }
      out += c;
    }
    return out + "\"";
  };
  std::string out =
      "// The factory preset texts, made by the patch generator from FACTORY_SEEDS. Do not edit:\n"
      "// ZORBEL_WRITE_FACTORY=examples/zorbel/src/factory_texts.cpp "
      "build/release/bin/zorbel_tests --gtest_filter=FactoryTexts.Write\n"
      "#include \"zorbel/factory.hpp\"\n\n"
      "namespace zorbel {\n\n"
      "const std::array<weftline_model::FactoryPreset, FACTORY_COUNT> FACTORY_PRESETS = {{\n";
  for (const FactorySeed& entry : FACTORY_SEEDS) {
    out += "    {" + quoted(entry.category) + ", " + quoted(entry.name) + ",\n";
    const std::string text = factory_text(entry);
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      const size_t stop = end == std::string::npos ? text.size() : end + 1;
      out += "     " + quoted(std::string_view(text).substr(start, stop - start));
      start = stop;
      out += start < text.size() ? "\n" : "},\n";
    }
  }
  out += "}};\n\n}  // namespace zorbel\n";
  return out;
}

TEST(FactoryTexts, Write) {
  const char* path = std::getenv("ZORBEL_WRITE_FACTORY");
  if (path == nullptr) GTEST_SKIP() << "set ZORBEL_WRITE_FACTORY to regenerate the texts";
  std::ofstream(path) << factory_texts_source();
}

TEST(FactoryTexts, EveryCompiledTextIsTheGeneratorsOutput) {
  for (size_t i = 0; i < FACTORY_COUNT; ++i) {
    const FactorySeed& entry = FACTORY_SEEDS[i];
    const weftline_model::FactoryPreset& preset = FACTORY_PRESETS[i];
    EXPECT_EQ(preset.category, entry.category);
    EXPECT_EQ(preset.name, entry.name);
    EXPECT_EQ(preset.text, factory_text(entry)) << entry.name << " (" << entry.seed << ")";
  }
}

TEST(FactoryTexts, EerieMuffinBeginsAsPublished) {
  const std::string_view text = FACTORY_PRESETS[0].text;
  EXPECT_TRUE(
      text.starts_with("# weftline preset\n"
                       "format = 1\n"
                       "name = Eerie Muffin\n"
                       "category = Bass\n"
                       "author = Ostrel Labs\n"
                       "comment = Random Bass, seed WBZ9G\n"
                       "p1 = 1  # Scale: 16'\n"
                       "p2 = 0  # Wave: Triangle\n"
                       "p4 = 0.21615487  # Balance\n"))
      << text;
  EXPECT_NE(text.find("p14 = 0.0033271075  # Attack\n"), std::string_view::npos);
  EXPECT_NE(text.find("p16 = 1  # Sustain: On\n"), std::string_view::npos);
  EXPECT_NE(text.find("p29 = 0.959  # Gain\n"), std::string_view::npos);
  EXPECT_NE(text.find("p30 = 15  # Width: 16\n"), std::string_view::npos);
  EXPECT_NE(text.find("p33 = 23.750647  # Detune\n"), std::string_view::npos);
}

TEST(FactoryTexts, LoadBackToTheGeneratedPatch) {
  for (size_t i = 0; i < FACTORY_COUNT; ++i) {
    const FactorySeed& entry = FACTORY_SEEDS[i];
    auto parsed = Preset::parse(FACTORY_PRESETS[i].text);
    ASSERT_TRUE(parsed.ok()) << entry.name << ": " << parsed.error();
    const Preset& preset = *parsed;
    EXPECT_EQ(preset.name, entry.name);
    EXPECT_EQ(preset.category, std::string(entry.category));
    EXPECT_EQ(preset.author, std::string(FACTORY_AUTHOR));
    EXPECT_EQ(preset.comment,
              "Random " + std::string(entry.category) + ", seed " + std::string(entry.seed));
    EXPECT_FALSE(preset.product.has_value());
    EXPECT_FALSE(preset.version.has_value());

    std::vector<float> expected = generated_values(entry);
    expected[row::GAIN] = entry.gain;
    for (const FactoryValue& v : FACTORY_VALUES) {
      if (v.name == entry.name) expected[v.row] = v.value;
    }
    const std::vector<float> loaded = preset.values_for(PARAMS);
    ASSERT_EQ(loaded.size(), PARAM_COUNT);
    for (size_t r = 0; r < PARAM_COUNT; ++r) {
      EXPECT_EQ(std::bit_cast<uint32_t>(loaded[r]), std::bit_cast<uint32_t>(expected[r]))
          << entry.name << " row " << r;
    }
    // Only values that differ from the defaults are listed, in table order.
    uint32_t last_id = 0;
    for (const auto& v : preset.values) {
      EXPECT_GT(v.id, last_id) << entry.name;
      last_id = v.id;
      EXPECT_NE(v.value, PARAMS[v.id - 1].default_value) << entry.name << " p" << v.id;
    }
  }
}

TEST(FactoryTexts, PublishedValuesAreOneUnitFromTheGenerator) {
  for (const FactoryValue& v : FACTORY_VALUES) {
    const FactorySeed* entry = nullptr;
    for (const FactorySeed& e : FACTORY_SEEDS) {
      if (e.name == v.name) entry = &e;
    }
    ASSERT_NE(entry, nullptr) << v.name;
    const float generated = generated_values(*entry)[v.row];
    const auto a = static_cast<int64_t>(std::bit_cast<uint32_t>(generated));
    const auto b = static_cast<int64_t>(std::bit_cast<uint32_t>(v.value));
    EXPECT_EQ(std::abs(a - b), 1) << v.name << ": generated " << generated;
  }
}

TEST(FactoryList, TenPerCategoryInOrderWithDistinctAdjectives) {
  const std::string_view categories[] = {"Bass", "Brass", "FX",    "Keys",
                                         "Lead", "Pad",   "Pluck", "Poly"};
  std::set<std::string_view> names;
  std::set<std::string_view> adjectives;
  for (size_t i = 0; i < FACTORY_COUNT; ++i) {
    const FactorySeed& e = FACTORY_SEEDS[i];
    EXPECT_EQ(e.category, categories[i / 10]) << e.name;
    if (i % 10 != 0) {
      EXPECT_LT(FACTORY_SEEDS[i - 1].name, e.name);
    }
    names.insert(e.name);
    adjectives.insert(e.name.substr(0, e.name.find(' ')));
    EXPECT_TRUE(weftline_presets::Seed::parse(e.seed).has_value()) << e.seed;
    EXPECT_GT(e.gain, 0.0f);
    EXPECT_LE(e.gain, PARAMS[row::GAIN].max);
  }
  EXPECT_EQ(names.size(), FACTORY_COUNT);
  EXPECT_EQ(adjectives.size(), FACTORY_COUNT);
}

}  // namespace
}  // namespace zorbel
