// The render state of an open editor window and the handler of the shell's callbacks.
#include "inner.hpp"

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"



namespace weftline_host_native {

Inner::Inner(std::unique_ptr<WindowView> view, Presenter presenter, const WindowDescription& d,
             double window_scale)
    : view(std::move(view)),
      pixmap(1, 1),
      presenter(std::move(presenter)),
      base_width(d.base_width),
      base_height(d.base_height),
      zoom(d.zoom),
      key_passthrough(d.key_passthrough) {
  translator.rescale(double(zoom), window_scale);
}

Status Inner::apply_scale(double scale) {
  translator.rescale(double(zoom), scale);
  view->set_scale(static_cast<float>(translator.physical_scale));
  const auto [width, height] = view->canvas_size();
  if (width <= 0 || height <= 0) {
    // A faceplate without pixels is a defect of the product's tables, not of the host.
    weftline_core::defect(weftline_model::fill(
        "the editor's canvas is {} x {} pixels; give the faceplate a size", width, height));
  }
  pixmap = weftline_core::Pixmap(width, height);
  if (Status resized = presenter.resize(uint32_t(width), uint32_t(height)); !resized) {
    return resized;
  }
  redraw = REDRAW_FULL;
  return {};
}

Status Inner::draw() {
  const auto rects = view->render(pixmap);
  auto copied = presenter.present(pixmap, rects, redraw == REDRAW_FULL, redraw == REDRAW_PARTIAL);
  if (!copied) return copied.status();
  // A full redraw stays pending until a whole copy got through.
  if (*copied || redraw == REDRAW_PARTIAL) redraw = REDRAW_NONE;
  return {};
}

void Inner::tick(double now) {
  // Two timers (the host's and the window's) drive the view; it runs at most once per 8 ms.
  if (ticked && now - last_tick_ms < 8.0) return;
  ticked = true;
  last_tick_ms = now;
  view->tick(now);
}

InnerCell::~InnerCell() {
  // A gesture still in progress ends with the window, so the host sees its end.
  inner.view->cancel();
}

void EditorWindow::request_redraw_if_needed(const Inner& inner) {
  if (inner.wants_draw()) context_.request_redraw();
}

Status EditorWindow::draw() {
  InnerUse inner(*inner_);
  if (!inner) {
    pending_redraw_ = true;
    return {};
  }
  return inner->draw();
}

void EditorWindow::damage() {
  InnerUse inner(*inner_);
  if (inner && inner->redraw == REDRAW_NONE) inner->redraw = REDRAW_PARTIAL;
}

Status EditorWindow::resized(const SizeReport& report) {
  InnerUse inner(*inner_);
  if (!inner) {
    pending_resize_ = report;
    return {};
  }
  Status applied = inner->apply_scale(report.scale);
  if (applied) context_.request_redraw();
  return applied;
}

void EditorWindow::timer(double now_ms) {
  InnerUse inner(*inner_);
  if (!inner) return;
  // A resize that fails here is tried again at the next timer.
  if (pending_resize_ && inner->apply_scale(pending_resize_->scale)) pending_resize_.reset();
  if (std::exchange(pending_redraw_, false)) inner->redraw = REDRAW_FULL;
  inner->tick(now_ms);
  request_redraw_if_needed(*inner);
}

}  // namespace weftline_host_native
