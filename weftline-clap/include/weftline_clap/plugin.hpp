// What a product hands to the framework: its description record and its plug-in table.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "weftline_bridge/engine.hpp"
#include "weftline_model/param.hpp"

namespace weftline_clap {

// The product's description of itself, read by the framework.
struct PluginUi {
  std::string_view vendor;   // "Ostrel Labs"
  std::string_view name;     // product name with hyphen: preset store location, editor AppVersion
  std::string_view version;  // "0.1.7"
  std::span<const weftline_model::ParamSpec> params;
};

// The framework's plug-in interface as a static table a product fills in.
struct WeftlinePlugin {
  const char* id;                // CLAP id
  const char* clap_name;         // descriptor name and editor window title
  const char* const* features;   // null-terminated
  const PluginUi* ui;
  // Builds the engine for a sample rate; all of its memory is allocated here. Main thread.
  std::unique_ptr<weftline_bridge::Engine> (*build_engine)(float sample_rate);
};

}  // namespace weftline_clap
