// The synthesizer's plug-in table: what PolyZorbel hands to the framework.
#pragma once

#include "weftline_shell/plugin.hpp"

namespace zorbel {

inline constexpr const char ID[] = "labs.ostrel.weftline.zorbel";
inline constexpr const char CLAP_NAME[] = "PolyZorbel";
inline constexpr const char LV2_URI[] = "https://ostrel-labs.example/lv2/poly-zorbel";
inline constexpr const char* const FEATURES[] = {"instrument", "synthesizer", "stereo", nullptr};

extern const weftline_shell::ProductInfo INFO;
extern const weftline_shell::WeftlinePlugin PLUGIN;

}  // namespace zorbel
