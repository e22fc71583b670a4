// The synthesizer's faceplate: 73 controls, the "fx" page group, and the builder of a new
// instance's editor state (the bindings are in bindings.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_bridge/engine_link.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/telemetry.hpp"
#include "weftline_model/binding.hpp"

namespace zorbel {

inline constexpr std::size_t CONTROL_COUNT = 73;
inline constexpr float FACEPLATE_WIDTH = 842.0f;
inline constexpr float FACEPLATE_HEIGHT = 448.0f;

// The faceplate picture (842 x 448 logical) at scales 1, 1.5 and 2.
extern const weftline_core::Raster FACEPLATE;

extern const std::array<weftline_core::Control, CONTROL_COUNT> CONTROLS;
// One group, "fx": pages 0 chorus, 1 delay, 2 reverb.
extern const std::array<weftline_core::PageGroup, 1> PAGE_GROUPS;
extern const weftline_core::Layout LAYOUT;

// The meters: output peaks, and the effects input.
inline constexpr weftline_core::ControlId LEVEL_METER{40};
inline constexpr weftline_core::ControlId FX_IN_METER{44};

// The live displays' looks: a dark red trace on a faint zero line, slightly tighter meter gaps.
weftline_core::ScopeStyle scope_style();
weftline_core::MeterStyle meter_style();

// The editor state of a new plug-in instance.
weftline::EditorState state(std::unique_ptr<weftline_bridge::EngineLink> link);

}  // namespace zorbel
