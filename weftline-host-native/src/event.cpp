// The handler's input path: keys the editor does not want go back to the host, everything else
// becomes raw input for the view, and the view's cursor for the pointer's place reaches the window.
#include "inner.hpp"
#include "weftline_host_native/clock.hpp"

namespace weftline_host_native {

EventStatus EditorWindow::event(const ShellEvent& e) {
  InnerUse inner(*inner_);
  if (!inner) return EventStatus::Ignored;
  const double now = clock_ms();
  const weftline_core::RawEvent input = inner->translator.translate(e, now);
  // A key the view does not take goes back to the host untouched (a modifier alone too, unless a
  // panel takes text).
  if (std::holds_alternative<KeyInput>(e) && inner->key_passthrough &&
      !inner->view->takes_key(input)) {
    return EventStatus::Ignored;
  }
  if (input.kind != weftline_core::RawKind::Ignored) {
    inner->view->handle(input);
    const uint8_t shape = inner->view->cursor();
    if (shape != inner->cursor) {
      inner->cursor = shape;
      context_.set_cursor(shape);
    }
  }
  request_redraw_if_needed(*inner);
  return std::holds_alternative<DragOver>(e) ? EventStatus::AcceptCopy : EventStatus::Captured;
}

}  // namespace weftline_host_native
