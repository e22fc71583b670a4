// The editor view the window shows until the real one exists: the faceplate's controls as plain
// rectangles whose brightness follows their first parameter, repainted only where the model
// changed. It takes no input.
#pragma once

#include <memory>

#include "weftline_host_native/view.hpp"

namespace weftline_clap {

std::unique_ptr<weftline_host_native::WindowView> stand_in_view(weftline::EditorState& state);

// The stand-in's whole frame for a state and scale, drawn headless: what the window must show.
weftline_core::Pixmap stand_in_snapshot(weftline::EditorState& state, float scale);

}  // namespace weftline_clap
