// The editor view (weftline::EditorView) as the window's view, over the editor state it shares
// with the plug-in.
#pragma once

#include <functional>
#include <memory>

#include "weftline/editor.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_host_native/view.hpp"

namespace weftline_host_native {

// The faceplate picture a new view draws under its controls.
using RasterMaker = std::function<std::unique_ptr<weftline_core::RasterSource>()>;

// Builds an editor view over `editor`; the building fails while the state is in use.
ViewBuilder editor_view(weftline::SharedCell<weftline::EditorState> editor, RasterMaker raster);

}  // namespace weftline_host_native
