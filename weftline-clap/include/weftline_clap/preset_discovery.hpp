// The preset provider a host's sound browser indexes: the product's factory presets and the user's
// preset directory, described without loading an instance.
#pragma once

#include <string>

#include "weftline_clap/abi.hpp"
#include "weftline_shell/plugin.hpp"

namespace weftline_clap {

using weftline_shell::ProductInfo;
using weftline_shell::RemotePage;
using weftline_shell::VoiceInfo;
using weftline_shell::WeftlinePlugin;

// File types the provider declares, by extension.
inline constexpr const char PRESET_FILE_EXTENSION[] = "preset";
inline constexpr const char LIBRARY_FILE_EXTENSION[] = "presetbank";

// The provider's id for a product: its CLAP id with ".presets" appended.
std::string preset_provider_id(const WeftlinePlugin& product);

// A new provider over the product's presets, owned by the host until its destroy. `descriptor`
// outlives it (the entry keeps it while initialised).
const clap_preset_discovery_provider_t* create_preset_provider(
    const WeftlinePlugin& product, const clap_preset_discovery_provider_descriptor_t* descriptor,
    const clap_preset_discovery_indexer_t* indexer);

}  // namespace weftline_clap
