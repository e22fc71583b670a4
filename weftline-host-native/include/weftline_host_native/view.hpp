// What the editor window asks of the editor view: input, timed work, rendering into the window's
// pixmap, the pointer's cursor, the scale and the badge. The view lives as long as the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "weftline/editor.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"

namespace weftline_core {
struct RawEvent;
}

namespace weftline_host_native {

class WindowView {
 public:
  virtual ~WindowView() = default;
  virtual void handle(weftline::EditorState& state, const weftline_core::RawEvent& input,
                      double now_ms) = 0;
  virtual void tick(weftline::EditorState& state, double now_ms) = 0;
  // Paints what changed into `target` (the canvas size) and returns the painted rectangles.
  virtual std::span<const weftline_core::PixelRect> render(weftline::EditorState& state,
                                                           weftline_core::Pixmap& target) = 0;
  // The cursor shape for the pointer's place: 0 arrow ... 7 text beam.
  virtual uint8_t cursor(weftline::EditorState& state) = 0;
  virtual void set_scale(float scale) = 0;
  virtual void set_badge(std::string text) = 0;
  // Whether an open panel wants the keyboard's text, and whether the view takes a key event
  // (a panel's keys, the editor's own shortcuts); the keys it does not take go to the host.
  virtual bool takes_text() const = 0;
  virtual bool wants_key(const weftline_core::RawEvent& key) const = 0;
  // Ends a gesture in progress.
  virtual void cancel(weftline::EditorState& state) = 0;
  // The canvas in pixels at the current scale, and whether anything waits to be repainted.
  virtual std::pair<int32_t, int32_t> canvas_size() const = 0;
  virtual bool has_damage() const = 0;
};

// Builds the view of a newly opened window from the shared state and the state itself, which is
// held exclusively for the call.
using ViewBuilder = std::function<std::unique_ptr<WindowView>(
    const weftline::SharedCell<weftline::EditorState>& shared, weftline::EditorState& state)>;

// The faceplate picture a new view draws under its controls.
using RasterMaker = std::function<std::unique_ptr<weftline_core::RasterSource>()>;

// The editor view (weftline::EditorView) as the window's view.
ViewBuilder editor_view(RasterMaker raster);

}  // namespace weftline_host_native
