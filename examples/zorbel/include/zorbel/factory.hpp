// The 80 factory presets: the seeds they were generated from and their compiled-in texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "weftline_model/preset.hpp"
#include "weftline_presets/random.hpp"

namespace zorbel {

inline constexpr size_t FACTORY_COUNT = 80;
inline constexpr std::string_view FACTORY_AUTHOR = "Ostrel Labs";

// One factory preset as the generator made it: the seed it came from and the output level it
// was given (a generated patch keeps the user's level, a factory preset brings its own).
struct FactorySeed {
  std::string_view category;
  std::string_view name;
  std::string_view seed;  // five-character seed text
  float gain;
};

// A stored value that differs from the generator's output in the last place; the factory text
// keeps it as it was published.
struct FactoryValue {
  std::string_view name;  // of the factory preset
  uint32_t row;
  float value;
};

// In factory order: 10 per category, categories and names in alphabetical order.
extern const std::array<FactorySeed, FACTORY_COUNT> FACTORY_SEEDS;
extern const std::array<FactoryValue, 8> FACTORY_VALUES;

// A generated patch as a preset: its name and category, the comment naming flavour and seed, and
// only the values that differ from the defaults, in id order.
weftline_model::Preset patch_preset(const weftline_presets::RandomPatch& patch,
                                    weftline_presets::Seed seed);

// The text of one factory preset made by the generator: its seed's patch with the entry's name,
// category and Gain and the published values, listing only values that differ from the defaults.
std::string factory_text(const FactorySeed& entry);

// The compiled-in factory presets, in factory order.
extern const std::array<weftline_model::FactoryPreset, FACTORY_COUNT> FACTORY_PRESETS;

}  // namespace zorbel
