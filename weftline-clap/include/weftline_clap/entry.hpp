// The exported CLAP entry and the plug-in factory with its single descriptor.
#pragma once

#include "weftline_clap/abi.hpp"
#include "weftline_shell/plugin.hpp"

namespace weftline_clap {

using weftline_shell::ProductInfo;
using weftline_shell::RemotePage;
using weftline_shell::VoiceInfo;
using weftline_shell::WeftlinePlugin;

bool entry_init(const WeftlinePlugin& product, const char* plugin_path);
void entry_deinit();
const void* entry_get_factory(const char* factory_id);

// The product's `clap_entry`: `const clap_plugin_entry_t clap_entry = entry_for<PRODUCT>();`
template <const WeftlinePlugin& P>
constexpr clap_plugin_entry_t entry_for() {
  return clap_plugin_entry_t{
      CLAP_VERSION,
      [](const char* path) -> bool { return entry_init(P, path); },
      []() { entry_deinit(); },
      [](const char* id) -> const void* { return entry_get_factory(id); },
  };
}

}  // namespace weftline_clap
