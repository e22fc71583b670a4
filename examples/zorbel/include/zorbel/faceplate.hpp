// The synthesizer's faceplate: its controls, the "fx" page group, and the builder of a new
// instance's editor state. Each control is declared once (faceplate.cpp), with its binding.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_bridge/engine_link.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/telemetry.hpp"
#include "weftline_model/binding.hpp"

namespace zorbel {

inline constexpr float FACEPLATE_WIDTH = 842.0f;
inline constexpr float FACEPLATE_HEIGHT = 448.0f;

// The faceplate picture (842 x 448 logical) at scales 1, 1.5 and 2.
extern const weftline_core::Raster FACEPLATE;

// Every control; a control's id is its position here.
extern const std::span<const weftline_core::Control> CONTROLS;
// One group, "fx": pages 0 chorus, 1 delay, 2 reverb.
extern const std::array<weftline_core::PageGroup, 1> PAGE_GROUPS;
extern const weftline_core::Layout LAYOUT;

// The meters: output peaks, and the effects input.
extern const weftline_core::ControlId LEVEL_METER;
extern const weftline_core::ControlId FX_IN_METER;
// The button that opens the modulation-matrix panel.
extern const weftline_core::ControlId MATRIX_BUTTON;

// The control with this svg id ("knob.reso"), if there is one.
std::optional<weftline_core::ControlId> control_named(std::string_view svg_id);

// The live displays' looks: a dark red trace on a faint zero line, slightly tighter meter gaps.
weftline_core::ScopeStyle scope_style();
weftline_core::MeterStyle meter_style();

// The editor state of a new plug-in instance.
weftline::EditorState state(std::unique_ptr<weftline_bridge::EditorEnd> link);

}  // namespace zorbel
