// The shell's callbacks into the editor window, and what waits while it is in use.
#include "editor_window_handler.hpp"

#include <utility>

namespace weftline_host_native {

Status EditorWindowHandler::draw() {
  auto window = window_.write();
  if (!window) {
    pending_redraw_ = true;
    return {};
  }
  return window->draw();
}

void EditorWindowHandler::damage() {
  if (auto window = window_.write()) window->exposed();
}

Status EditorWindowHandler::resized(const SizeReport& report) {
  auto window = window_.write();
  if (!window) {
    pending_resize_ = report;
    return {};
  }
  Status applied = window->apply_scale(report.scale);
  if (applied) context_.request_redraw();
  return applied;
}

EventStatus EditorWindowHandler::event(const ShellEvent& e) {
  auto window = window_.write();
  if (!window) return EventStatus::Ignored;
  return window->input(e, context_);
}

void EditorWindowHandler::timer(double now_ms) {
  auto window = window_.write();
  if (!window) return;
  // A resize that fails here is tried again at the next timer.
  if (pending_resize_ && window->apply_scale(pending_resize_->scale)) pending_resize_.reset();
  if (std::exchange(pending_redraw_, false)) window->redraw_all();
  window->tick(now_ms);
  if (window->wants_draw()) context_.request_redraw();
}

}  // namespace weftline_host_native
