// polyzorbel index: the plug-in's preset discovery, as a host's sound browser would index it.
#include "index_command.hpp"

#include <cstdio>
#include <memory>

#include "tool_support.hpp"
#include "weftline_host/indexer.hpp"

namespace polyzorbel {
namespace {

using weftline_host::IndexedPreset;

// Names are appended in the order of the add calls, so a value with the factory and favorite bits
// gives "factory,favorite". Bits without a name here are skipped, and a value with no named bit
// gives "none".
std::string flag_names(uint32_t flags) {
  std::string s;
  const auto add = [&](uint32_t bit, const char* name) {
    if (!(flags & bit)) return;
    if (!s.empty()) s += ',';
    s += name;
  };
  add(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "factory");
  add(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "user");
  add(CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT, "demo");
  add(CLAP_PRESET_DISCOVERY_IS_FAVORITE, "favorite");
  return s.empty() ? "none" : s;
}

std::string joined(const std::vector<std::string>& items) {
  std::string s;
  // The separator depends on what is already in the string, so two items "a" and "b" give "a, b"
  // and an empty list gives an empty string.
  for (const auto& item : items) s += (s.empty() ? "" : ", ") + item;
  return s;
}

void print(const IndexedPreset& p) {
  std::printf("preset \"%s\"", p.name.c_str());
  if (p.load_key) std::printf(" key \"%s\"", p.load_key->c_str());
  std::printf(" in %s\n", p.file ? p.file->c_str() : "the plug-in");
  std::printf("  plug-in: %s\n", joined(p.plugin_ids).c_str());
  // Flags that are absent print no line, while flags that are present but zero print "none".
  if (p.flags) std::printf("  flags: %s\n", flag_names(*p.flags).c_str());
  if (!p.creators.empty()) std::printf("  creator: %s\n", joined(p.creators).c_str());
  if (!p.features.empty()) std::printf("  features: %s\n", joined(p.features).c_str());
  if (p.description) std::printf("  description: %s\n", p.description->c_str());
  if (p.modified != CLAP_TIMESTAMP_UNKNOWN) {
    // The cast matches %llu on platforms where the 64-bit timestamp is a plain unsigned long.
    std::printf("  modified: %llu\n", static_cast<unsigned long long>(p.modified));
  }
}

}  // namespace

int cmd_index(const std::string& plugin_path) {
  auto opened = weftline_host::Library::open(plugin_path);
  // Here and after indexing, the result is dereferenced right after the check, so this relies on
  // fail not returning.
  if (!opened) fail(opened.error());
  const auto library = std::move(*opened);
  auto indexed = weftline_host::index_presets(*library);
  if (!indexed) fail(indexed.error());
  const auto& index = *indexed;
  for (const auto& t : index.file_types) {
    std::printf("file type \"%s\" (.%s): %s\n", t.name.c_str(), t.extension.c_str(),
                t.description.c_str());
  }
  for (const auto& l : index.locations) {
    const bool plugin = l.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
    // The string made by value_or lives until the end of the whole printf statement, so its c_str
    // stays valid for the call.
    std::printf("location \"%s\": %s, %s\n", l.name.c_str(),
                plugin ? "the plug-in" : l.location.value_or("?").c_str(),
                flag_names(l.flags).c_str());
  }
  for (const auto& p : index.presets) print(p);
  // The provider's messages name the file themselves.
  for (const auto& e : index.errors) std::printf("error: %s\n", e.message.c_str());
  std::printf("%zu presets, %zu errors\n", index.presets.size(), index.errors.size());
  return 0;
}

}  // namespace polyzorbel
