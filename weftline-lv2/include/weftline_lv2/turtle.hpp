// The bundle's Turtle, written from the product's table: the manifest, the plug-in with its ports,
// and the factory presets. Generated at build time, so the table stays the one source.
#pragma once

#include <string>
#include <string_view>

#include "weftline_shell/plugin.hpp"

namespace weftline_lv2 {

// The bundle's file names beside the manifest.
inline constexpr std::string_view PLUGIN_TURTLE = "plugin.ttl";
inline constexpr std::string_view PRESETS_TURTLE = "presets.ttl";

// manifest.ttl: the plug-in with its binary, and every factory preset, each pointing at the file
// that describes it.
std::string manifest_turtle(const weftline_shell::WeftlinePlugin& product, std::string_view binary);
// The plug-in: name, version, features, the state interface and every port; and its editor, an
// X11 UI in the same binary that needs instance access.
std::string plugin_turtle(const weftline_shell::WeftlinePlugin& product, std::string_view binary);
// Every factory preset as a pset:Preset in the bank of its category: the control ports' values,
// and its whole sound (hidden rows too) as the state chunk.
std::string presets_turtle(const weftline_shell::WeftlinePlugin& product);

// A preset's URI: the plug-in's with "#preset-" and the symbols of category and name.
std::string preset_uri(const weftline_shell::WeftlinePlugin& product, std::string_view category,
                       std::string_view name);

// RFC 4648 base64 with padding.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace weftline_lv2
