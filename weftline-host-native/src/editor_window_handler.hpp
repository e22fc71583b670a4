// The shell's callbacks into the editor window. The window is shared with the plug-in's handle, so
// a callback may find it in use (reached from inside another call): a redraw and a resize then
// wait for the next timer, an input event is refused (Ignored: a key goes to the host), a timer
// waits for the next one.
#pragma once

#include <optional>
#include <utility>

#include "editor_window.hpp"

namespace weftline_host_native {

class EditorWindowHandler final : public WindowHandler {
 public:
  EditorWindowHandler(WindowContext& context, WindowCell window)
      : context_(context), window_(std::move(window)) {}

  Status draw() override;
  void damage() override;
  Status resized(const SizeReport& report) override;
  EventStatus event(const ShellEvent& event) override;
  void timer(double now_ms) override;

 private:
  WindowContext& context_;
  WindowCell window_;
  // what came while the window was in use
  std::optional<SizeReport> pending_resize_;
  bool pending_redraw_ = false;
};

}  // namespace weftline_host_native
