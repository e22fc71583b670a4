// What the editor window asks of the view it shows: raw input, timed work, rendering into the
// window's pixmap, the pointer's cursor, the scale, the badge, which keys it takes, the end of a
// gesture, the canvas size and its damage. The view reaches whatever state it shows by itself and
// lives as long as the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "weftline_core/cursor.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_model/result.hpp"

namespace weftline_core {
struct RawEvent;
}

namespace weftline_host_native {

class WindowView {
 public:
  virtual ~WindowView() = default;
  // One raw input event; it carries its own time.
  virtual void handle(const weftline_core::RawEvent& input) = 0;
  virtual void tick(double now_ms) = 0;
  // Paints what changed into `target` (the canvas size) and returns the painted rectangles.
  virtual std::span<const weftline_core::PixelRect> render(weftline_core::Pixmap& target) = 0;
  // The cursor shape for the pointer's place as of the last input: one of the system cursors, never
  // KindDefault.
  virtual weftline_core::CursorShape cursor() const = 0;
  virtual void set_scale(float scale) = 0;
  virtual void set_badge(std::string text) = 0;
  // Whether the view takes a key event (every key while a panel takes text, a panel's keys, the
  // editor's own shortcuts); the window hands the others to the host.
  virtual bool takes_key(const weftline_core::RawEvent& key) const = 0;
  // Ends a gesture in progress.
  virtual void cancel() = 0;
  // The canvas in pixels at the current scale, and whether anything waits to be repainted.
  virtual std::pair<int32_t, int32_t> canvas_size() const = 0;
  virtual bool has_damage() const = 0;
};

// Builds the view of a newly opened window, or says why there is none.
using ViewBuilder = std::function<weftline_model::Result<std::unique_ptr<WindowView>>()>;

}  // namespace weftline_host_native
