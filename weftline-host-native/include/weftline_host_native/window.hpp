// The embedded editor window: opened inside the host's X11 window, it owns the view, the canvas it
// renders into and the presenter that copies the canvas to the screen. The plug-in keeps an
// `EmbeddedWindow` to show, hide, zoom, badge, tick and close it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "weftline_core/busy_cell.hpp"
#include "weftline_host_native/shell.hpp"
#include "weftline_host_native/view.hpp"

namespace weftline_host_native {

struct WindowDescription {
  std::string title;        // "PolyZorbel"
  float base_width = 0.0f;  // the faceplate in logical units
  float base_height = 0.0f;
  float zoom = 1.0f;
  double scale = 1.0;           // the host's scale: window pixels per zoomed logical unit
  bool key_passthrough = true;  // keys the editor does not want go back to the host
  bool shared_memory = true;    // false: present through plain put-image only
  ErrorReport x_error;          // where the display's errors for the window are reported
};

class EditorWindow;
// The open window, shared by the shell's handler and the plug-in's handle; a call that finds it in
// use (reached from inside another) does not touch it.
using WindowCell = weftline_core::BusyCell<EditorWindow>;

class EmbeddedWindow {
 public:
  // A handle on no window: every operation does nothing (as after the window closed).
  EmbeddedWindow() = default;
  EmbeddedWindow(std::unique_ptr<ShellWindow> shell, WindowCell window);
  EmbeddedWindow(EmbeddedWindow&&) noexcept;
  EmbeddedWindow& operator=(EmbeddedWindow&&) noexcept;
  ~EmbeddedWindow();  // closes the window

  void show();
  void hide();
  // Drains the window's events and runs the view's timed work; asks for a redraw when needed.
  // `fd_watched`: the host watches `fd()` and calls `dispatch` when it is readable. The tick then
  // drains only the events already read, and reads the connection itself only when it has not
  // been read for `UNWATCHED_READ_MS`, in case the host never calls back.
  void tick(bool fd_watched);
  static constexpr double UNWATCHED_READ_MS = 250.0;
  // Drains the window's events only (the host saw input waiting on the descriptor).
  void dispatch();
  void set_zoom(float zoom);
  void set_badge(std::string text);

  // The display connection's descriptor for the host's descriptor loop (-1 when closed).
  int fd() const noexcept;
  bool open() const noexcept;
  // The current zoom, or none without a window or while it is being changed.
  std::optional<float> zoom() const;
  const ShellWindow* shell() const noexcept { return shell_.get(); }

 private:
  // Drops this handle's share of the window, then the shell's: the window goes while its display
  // connection still serves it.
  void close();

  std::unique_ptr<ShellWindow> shell_;
  std::optional<WindowCell> window_;
  double last_read_ms_ = 0.0;  // when the connection was last read
};

// Opens the editor in a child of `parent` (the host's X11 window id). The view is built once the
// window exists, on this thread.
Result<EmbeddedWindow> open_embedded(uint64_t parent, const WindowDescription& description,
                                     ViewBuilder view);

}  // namespace weftline_host_native
