// The Random command: a fresh seed for every press, and the patch a seed stands for.
#include "weftline/editor/preset_operations.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_model::fill;
using weftline_model::ParamKind;
using weftline_model::Preset;
using weftline_presets::finalise;
using weftline_presets::RandomPatch;
using weftline_presets::Rng;
using weftline_presets::Seed;

// Without a product generator every parameter takes one draw over its whole range.
std::vector<float> uniform_values(Rng& state, std::span<const weftline_model::ParamSpec> specs) {
  std::vector<float> values;
  values.reserve(specs.size());
  for (const auto& spec : specs) {
    const uint64_t output = state.step();
    const std::size_t labels = spec.kind.labels.size();
    if (spec.kind.tag == ParamKind::Tag::Toggle) {
      values.push_back(spec.clamp(spec.min + static_cast<float>(output % 2)));
    } else if (spec.kind.tag == ParamKind::Tag::Choice && labels > 0) {
      values.push_back(spec.clamp(spec.min + static_cast<float>(output % labels)));
    } else {
      values.push_back(spec.denormalize(Rng::uniform_of(output)));
    }
  }
  return values;
}

}  // namespace

void PresetOperations::randomise() {
  Rng state(finalise(session_.random_state));
  session_.random_state = state.step();
  Seed seed{static_cast<uint32_t>(state.step()) & Seed::MASK};
  if (session_.flavour) {
    // The same flavour twice running is given one more chance to change, so a run of presses
    // wanders through the categories without ruling repeats out.
    if (session_.last_flavour == session_.flavour(seed) && state.coin(0.5f)) {
      seed = Seed{static_cast<uint32_t>(state.step()) & Seed::MASK};
    }
    session_.last_flavour = session_.flavour(seed);
  }
  randomise_seeded(seed);
}

void PresetOperations::randomise_seeded(Seed seed) {
  pump();  // the patch keeps some of the current values: the host's newest among them
  Rng state(seed.rng());
  const auto specs = params_.model().specs();
  Preset preset;
  std::vector<float> values;
  std::optional<std::string> category;
  if (session_.random) {
    RandomPatch patch = session_.random(state, params_.model().values());
    values = std::move(patch.values);
    preset.name = std::move(patch.name);
    preset.comment = patch.label.empty() ? fill("Random, seed {}", seed.text())
                                         : fill("{}, seed {}", patch.label, seed.text());
    category = std::move(patch.category);
  } else {
    values = uniform_values(state, specs);
    preset.name = "Random";
    preset.comment = fill("Random, seed {}", seed.text());
  }
  for (uint32_t row = 0; row < specs.size() && row < values.size(); ++row) {
    if (const auto id = weftline_model::preset_id(specs[row])) {
      preset.values.push_back({*id, values[row]});
    }
  }
  load(preset);
  session_.place.reset();
  session_.random_category = std::move(category);
}

}  // namespace weftline
