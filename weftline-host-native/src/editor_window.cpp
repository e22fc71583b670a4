// The open editor window: scale, drawing, ticks and input.
#include "editor_window.hpp"

#include "weftline_core/defect.hpp"
#include "weftline_host_native/clock.hpp"
#include "weftline_model/message.hpp"

namespace weftline_host_native {

EditorWindow::EditorWindow(std::unique_ptr<WindowView> view, Presenter presenter,
                           const WindowDescription& d, double window_scale)
    : view_(std::move(view)),
      canvas_(1, 1),
      presenter_(std::move(presenter)),
      base_width_(d.base_width),
      base_height_(d.base_height),
      zoom_(d.zoom),
      key_passthrough_(d.key_passthrough) {
  translator_.rescale(double(zoom_), window_scale);
}

EditorWindow::~EditorWindow() { view_->cancel(); }

Status EditorWindow::apply_scale(double scale) {
  translator_.rescale(double(zoom_), scale);
  view_->set_scale(static_cast<float>(translator_.physical_scale));
  const auto [width, height] = view_->canvas_size();
  if (width <= 0 || height <= 0) {
    // A faceplate without pixels is a defect of the product's tables, not of the host.
    weftline_core::defect(weftline_model::fill(
        "the editor's canvas is {} x {} pixels; give the faceplate a size", width, height));
  }
  canvas_ = weftline_core::Pixmap(width, height);
  if (Status resized = presenter_.resize(uint32_t(width), uint32_t(height)); !resized) {
    return resized;
  }
  redraw_ = Redraw::Full;
  return {};
}

Status EditorWindow::draw() {
  const auto rects = view_->render(canvas_);
  auto copied =
      presenter_.present(canvas_, rects, redraw_ == Redraw::Full, redraw_ == Redraw::Partial);
  if (!copied) return copied.status();
  // A full redraw stays pending until a whole copy got through.
  if (*copied || redraw_ == Redraw::Partial) redraw_ = Redraw::None;
  return {};
}

void EditorWindow::tick(double now_ms) {
  if (ticked_ && now_ms - last_tick_ms_ < 8.0) return;
  ticked_ = true;
  last_tick_ms_ = now_ms;
  view_->tick(now_ms);
}

EventStatus EditorWindow::input(const ShellEvent& e, WindowContext& context) {
  const weftline_core::RawEvent input = translator_.translate(e, clock_ms());
  // A key the view does not take goes back to the host untouched (a modifier alone too, unless a
  // panel takes text).
  if (std::holds_alternative<KeyInput>(e) && key_passthrough_ && !view_->takes_key(input)) {
    return EventStatus::Ignored;
  }
  if (input.kind != weftline_core::RawKind::Ignored) {
    view_->handle(input);
    if (const weftline_core::CursorShape shape = view_->cursor(); shape != cursor_) {
      cursor_ = shape;
      context.set_cursor(shape);
    }
  }
  if (wants_draw()) context.request_redraw();
  return std::holds_alternative<DragOver>(e) ? EventStatus::AcceptCopy : EventStatus::Captured;
}

void EditorWindow::exposed() {
  if (redraw_ == Redraw::None) redraw_ = Redraw::Partial;
}

bool EditorWindow::set_zoom(float zoom) {
  if (zoom == zoom_) return false;
  zoom_ = zoom;
  return true;
}

}  // namespace weftline_host_native
