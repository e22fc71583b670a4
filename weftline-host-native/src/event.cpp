// The handler's input path: keys the editor does not want go back to the host, everything else
// becomes raw input for the view.
#include "inner.hpp"

namespace weftline_host_native {

EventStatus EditorWindow::event(const ShellEvent& e) {
  InnerUse inner(*inner_);
  if (!inner) return EventStatus::Ignored;
  if (std::holds_alternative<KeyInput>(e) && inner->key_passthrough && !inner->view->takes_text()) {
    return EventStatus::Ignored;
  }
  request_redraw_if_needed(*inner);
  return std::holds_alternative<DragOver>(e) ? EventStatus::AcceptCopy : EventStatus::Captured;
}

}  // namespace weftline_host_native
