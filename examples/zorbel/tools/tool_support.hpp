// What the polyzorbel commands share: user-facing failures, factory look-ups, preset values,
// numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "weftline_model/preset.hpp"

namespace polyzorbel {

// A failure the user caused: printed as "polyzorbel: <message>", exit status 1.
struct Failure {
  std::string message;
};

[[noreturn]] inline void fail(const std::string& message) { throw Failure{message}; }

// Equal texts when ASCII letter case is ignored.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b);

// The factory preset with this name, compared ignoring ASCII letter case.
const weftline_model::FactoryPreset* find_factory(std::string_view name);

// The preset a preset argument stands for: a .preset file, else a factory name.
weftline_model::Preset preset_named(const std::string& name_or_file);
// Its parameter values.
std::vector<float> preset_values(const std::string& name_or_file);

// A finite number, or a failure naming `what`.
double parse_number(const std::string& text, const char* what);

}  // namespace polyzorbel
