// Turning a preset into a full set of parameter values, and capturing current values as a preset.
#include <cmath>

#include "weftline_model/preset.hpp"

namespace weftline_model {

std::vector<float> Preset::values_for(std::span<const ParamSpec> params) const {
  std::vector<float> out;
  out.reserve(params.size());
  for (const ParamSpec& spec : params) {
    float v = spec.default_value;
    const auto id = preset_id(spec);
    for (const PresetValue& pv : values) {
      if (!id || pv.id != *id) continue;
      // A non-number would reach the parameter model and the engine unchanged; the row's
      // default is the only value that is sure to be sound.
      if (!std::isnan(pv.value)) {
        v = std::fmin(std::fmax(pv.value, spec.min), spec.max);
        if (spec.kind.is_discrete()) v = std::round(v);
      }
      break;
    }
    out.push_back(v);
  }
  return out;
}

Preset Preset::capture(std::string name, std::span<const ParamSpec> params,
                       std::span<const float> current) {
  Preset preset;
  preset.name = std::move(name);
  preset.values.reserve(params.size());
  for (std::size_t row = 0; row < params.size() && row < current.size(); ++row) {
    if (const auto id = preset_id(params[row])) preset.values.push_back({*id, current[row]});
  }
  return preset;
}

}  // namespace weftline_model
