// What the polyzorbel commands share: user-facing failures, the loaded plug-in, factory look-ups,
// preset values, numbers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_host/plugin.hpp"
#include "weftline_model/preset.hpp"

namespace polyzorbel {

// A failure the user caused: printed as "polyzorbel: <message>", exit status 1.
struct Failure {
  std::string message;
};

[[noreturn]] inline void fail(const std::string& message) { throw Failure{message}; }

// The loaded library, the host and one initialised instance; a failure when any is missing.
struct Session {
  std::unique_ptr<weftline_host::Library> library;
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;

  explicit Session(const std::string& path);
};

// Sets every row to `values` (one per row) through a parameter flush, as loading a preset does.
// Only while the plug-in is not active.
void apply_values(weftline_host::Plugin& plugin, const std::vector<float>& values);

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
