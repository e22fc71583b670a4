// Factory look-ups, preset values and number parsing for the polyzorbel commands.
#include "tool_support.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"

namespace fs = std::filesystem;

namespace polyzorbel {

// Loads the plug-in for a command and turns argument texts into presets, values and numbers, with
// unusable input leaving through fail(). A Session is built in steps that depend on each other:
// the library first, then an instance made from it and the host, then init(). Its members are
// destroyed in reverse order, so the instance goes before the host and library it was made with.
// Preset text from a file or the factory table meets in preset_named(), whose result becomes one
// value per row, the form apply_values() sends to the plug-in.
Session::Session(const std::string& path) {
  auto lib = weftline_host::Library::open(path);
  if (!lib) fail(lib.error());
  library = std::move(*lib);
  host.echo_logs = true;
  auto created = weftline_host::Plugin::create(*library, host);
  if (!created) fail(created.error());
  plugin = std::move(*created);
  if (!plugin->init()) fail("the plug-in failed to initialise");
}

void apply_values(weftline_host::Plugin& plugin, const std::vector<float>& values) {
  weftline_host::EventList events;
  for (uint32_t row = 0; row < values.size(); ++row) {
    // The index into `values` is the row in PARAMS, so `values` must not be longer than that
    // table. A row without an id is skipped.
    if (const auto id = zorbel::PARAMS[row].id()) events.param(0, *id, values[row]);
  }
  plugin.flush(events.all(), nullptr);
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Without the casts a byte above 127 could reach tolower as a negative number, which is
           // undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

const weftline_model::FactoryPreset* find_factory(std::string_view name) {
  for (const auto& f : zorbel::FACTORY_PRESETS) {
    if (same_ignoring_ascii_case(f.name, name)) return &f;
  }
  return nullptr;
}

weftline_model::Preset preset_named(const std::string& name_or_file) {
  std::string text;
  // A file wins over a factory preset of the same name.
  if (fs::is_regular_file(name_or_file)) {
    std::ifstream in(name_or_file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) fail("cannot read \"" + name_or_file + "\"");
  } else if (const auto* f = find_factory(name_or_file)) {
    text = f->text;
  } else {
    fail("\"" + name_or_file +
         "\" is neither a preset file nor a factory preset (see polyzorbel presets)");
  }
  auto preset = weftline_model::Preset::parse(text);
  if (!preset) fail("\"" + name_or_file + "\": " + preset.error());
  return std::move(*preset);
}

std::vector<float> preset_values(const std::string& name_or_file) {
  return preset_named(name_or_file).values_for(zorbel::PARAMS);
}

double parse_number(const std::string& text, const char* what) {
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would condemn a good
  // number.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, as its end is already the terminator. "1.5x" fails on the
  // leftover x, "1e999" on ERANGE, and "inf" or "nan" on isfinite.
  if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) {
    fail(std::string("invalid ") + what + ": \"" + text + "\"");
  }
  return v;
}

}  // namespace polyzorbel
