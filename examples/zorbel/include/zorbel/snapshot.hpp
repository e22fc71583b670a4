// Headless pictures of the editor: the faceplate with every control showing an editor state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_core/compositor.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_core/skin.hpp"
#include "weftline_core/widget.hpp"

namespace zorbel {

// A fresh instance's editor state over a link that nothing reads, showing `values` (one per row
// of PARAMS; missing rows keep their defaults).
weftline::EditorState headless_state(std::span<const float> values = {});

// The compositor a window builds for `state`: skinned widgets sharing `skins`, the meters and the
// scope in the instrument's styles, the state's pages shown; scale 1.
weftline_core::Compositor compositor_for(const weftline::EditorState& state,
                                         weftline_core::SkinCache& skins);

// What every control's widget draws for `state` (its binding's display; no pointer flags).
std::vector<weftline_core::ControlState> control_states(const weftline::EditorState& state);

// The whole editor frame for `state` at `scale`, as a window shows it before any input.
weftline_core::Pixmap render_state(const weftline::EditorState& state, float scale);

// A pop-up panel shown open over the faceplate.
// Tuning: the program field's right-click menu.
enum class SnapshotPanel : uint8_t { None, Browser, Matrix, Tuning };

struct Snapshot {
  float scale = 1.0f;
  uint16_t fx_page = 0;       // 0 chorus, 1 delay, 2 reverb
  std::vector<float> values;  // one per row of PARAMS; empty: the defaults
  // The control (by svg id) the pointer rests on, long enough for its tooltip to show.
  std::optional<std::string> hover;
  std::optional<std::string> preset_name;  // shown in the program field; none: "Init"
  SnapshotPanel open = SnapshotPanel::None;
  std::string search;  // typed into the browser's search field
};

// A fresh instance's editor state showing the snapshot's values and page, drawn through the editor
// view as a window would show it. A hover naming no control draws no pointer.
weftline_core::Pixmap render_snapshot(const Snapshot& snapshot);

}  // namespace zorbel
