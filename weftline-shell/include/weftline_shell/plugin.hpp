// What a product hands to the framework: its description record and its plug-in table, read by
// every plug-in format's shell.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "weftline/editor.hpp"
#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/engine_link.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_model/param.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_presets/store.hpp"

namespace weftline_shell {

// One page of eight parameters for a host's hardware controls, by CLAP parameter id; `NO_PARAM`
// leaves a slot empty.
struct RemotePage {
  static constexpr uint32_t NO_PARAM = 0xffffffffu;
  std::string_view section;  // groups pages in the host's list
  std::string_view name;
  uint32_t id;  // stable: hosts remember the page a controller shows
  std::array<uint32_t, 8> params;
};

// What the host may know of the voices (a synthesizer's polyphony).
struct VoiceInfo {
  uint32_t count = 0;     // voices an instance has; 0: the product says nothing
  uint32_t capacity = 0;  // voices it may ever have
  bool overlapping_notes = false;  // two notes of the same key may sound at once
};

// The product's description of itself, read by the framework.
struct ProductInfo {
  std::string_view vendor;   // "Ostrel Labs"
  std::string_view name;     // product name with hyphen: preset store location, editor AppVersion
  std::string_view version;  // "0.1.7"
  std::span<const weftline_model::ParamSpec> params;
  std::span<const weftline_model::FactoryPreset> factory = {};
  // The faceplate; none for a product without an editor.
  const weftline_core::Layout* faceplate = nullptr;
  // Builds the editor state of a new instance around the editor end of the link. Without one the
  // framework builds an editor state with no controls over `params`.
  weftline::EditorState (*state)(std::unique_ptr<weftline_bridge::EditorEnd> link) = nullptr;
  // The faceplate picture under the controls; none: the editor shows a plain fill there.
  const weftline_core::Raster* raster = nullptr;
};

// The framework's plug-in interface as a static table a product fills in.
struct WeftlinePlugin {
  const char* id;                // CLAP id
  const char* clap_name;         // descriptor name and editor window title
  const char* const* features;   // null-terminated
  const ProductInfo* info;
  // Builds the engine for a sample rate; all of its memory is allocated here. Main thread.
  std::unique_ptr<weftline_bridge::Engine> (*build_engine)(float sample_rate);
  // The user preset store; null means the framework's default (`default_preset_store`). A store
  // that cannot be had is none: the editor then keeps its presets in memory.
  std::unique_ptr<weftline_presets::PresetStore> (*preset_store)(const ProductInfo& ui) = nullptr;
  // Pages for the host's hardware controls; none: the extension is not offered.
  std::span<const RemotePage> remote_pages = {};
  VoiceInfo voices = {};
  // The LV2 plug-in's URI; none: the product has no LV2 build.
  const char* lv2_uri = nullptr;
};

// The product's store in the user's data directory, none when that cannot be determined.
std::unique_ptr<weftline_presets::PresetStore> default_preset_store(const ProductInfo& ui);

}  // namespace weftline_shell
