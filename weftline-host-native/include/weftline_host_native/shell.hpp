// The window shell: a child window inside a host's X11 window, its events decoded into shell
// events, a repeating timer, system cursors and files dropped on it. Everything runs on the thread
// that opened the window; the host's timer and file-descriptor callbacks drive `dispatch`.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "weftline_core/cursor.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host_native {

using weftline_model::Result;
using weftline_model::Status;

// ---- what the shell reports (positions in window pixels) ----
struct ShellModifiers {
  bool shift = false;
  bool alt = false;
  bool control = false;
  bool operator==(const ShellModifiers&) const = default;
};
// Buttons as the editor numbers them: 0 left, 1 right, 2 middle, 3 other (X button in `detail`).
struct PointerMoved {
  double x = 0.0;
  double y = 0.0;
  ShellModifiers modifiers;
};
struct ButtonPressed {
  uint8_t button = 0;
  uint32_t detail = 0;
  ShellModifiers modifiers;
};
struct ButtonReleased {
  uint8_t button = 0;
  uint32_t detail = 0;
  ShellModifiers modifiers;
};
struct WheelScrolled {
  float dx = 0.0f;         // right positive
  float dy = 0.0f;         // up positive
  bool in_pixels = false;  // else lines
  ShellModifiers modifiers;
};
struct PointerEntered {};
struct PointerLeft {};
struct FilesDropped {
  std::vector<std::string> paths;
  double x = 0.0;
  double y = 0.0;
};
// A drag over the window: entered (true) or moved.
struct DragOver {
  double x = 0.0;
  double y = 0.0;
  bool entered = false;
};
struct DragLeft {};
struct KeyInput {
  std::string name;  // the key's text, or its standard name ("Enter", "ArrowUp", "Shift", ...)
  ShellModifiers modifiers;
  bool down = false;
};
struct FocusGained {};
struct FocusLost {};
using ShellEvent =
    std::variant<PointerMoved, ButtonPressed, ButtonReleased, WheelScrolled, PointerEntered,
                 PointerLeft, FilesDropped, DragOver, DragLeft, KeyInput, FocusGained, FocusLost>;

enum class EventStatus : uint8_t { Captured, Ignored, AcceptCopy };

struct SizeReport {
  double logical_width = 0.0;
  double logical_height = 0.0;
  uint32_t pixel_width = 0;
  uint32_t pixel_height = 0;
  double scale = 1.0;
};

// The system cursors: every shape before KindDefault.
inline constexpr std::size_t CURSOR_COUNT = std::size_t(weftline_core::CursorShape::KindDefault);

// The shell's handle on one window, given to its handler.
class WindowContext {
 public:
  virtual ~WindowContext() = default;
  virtual double scale() const = 0;
  virtual void request_redraw() = 0;
  // A new logical size; the handler hears of it through `resized`.
  virtual Status resize(double logical_width, double logical_height) = 0;
  virtual void set_cursor(weftline_core::CursorShape shape) = 0;
  // A repeating timer calling the handler's `timer`.
  virtual Status start_timer(uint32_t period_ms) = 0;
  virtual xcb_connection_t* connection() const = 0;
  virtual xcb_window_t window() const = 0;
};

// Receives the window's callbacks; owned by the shell and dropped when the window closes.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  // A failed draw or resize is tried again at the next dispatch (the resize with the size the
  // window has then).
  virtual Status draw() = 0;
  virtual void damage() = 0;
  virtual Status resized(const SizeReport& report) = 0;
  virtual EventStatus event(const ShellEvent& event) = 0;
  // The window timer fired; `now_ms` is clock_ms() as the caller read it.
  virtual void timer(double now_ms) = 0;
};

using HandlerBuilder = std::function<Result<std::unique_ptr<WindowHandler>>(WindowContext&)>;
// Told, on the window's thread, of an error the display sent back for one of the window's
// requests: a request the server refused is otherwise invisible.
using ErrorReport = std::function<void(const std::string& message)>;
// Reports per window before the rest are only counted: a refused request repeated every frame
// must not flood the host's log.
inline constexpr int X_ERROR_REPORTS = 8;

struct ChildWindowOptions {
  uint64_t parent = 0;  // the host's X11 window
  std::string title;
  double logical_width = 0.0;
  double logical_height = 0.0;
  double scale = 1.0;         // window pixels per logical unit
  bool shared_memory = true;  // false: the presenter never tries MIT-SHM
  ErrorReport x_error;        // none: the errors are dropped
};

class ShellWindow {
 public:
  // Connects to the display named by DISPLAY, makes the child window, calls `build` once on this
  // thread and maps the window. The builder's error, or the shell's, fails the opening.
  static Result<std::unique_ptr<ShellWindow>> open_child(const ChildWindowOptions& options,
                                                         const HandlerBuilder& build);
  ~ShellWindow();
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  // Drains the X events, runs the window timer when it is due and draws when a redraw was asked.
  // `read_socket` false: only the events already read from the connection are drained, for a
  // caller that hears from the host's descriptor loop when more arrive (a read that finds
  // nothing is a system call, the dearest part of an idle tick).
  void dispatch(bool read_socket = true);
  // Runs the window timer now (`now_ms` from clock_ms()) and starts its period afresh: a host that
  // ticks the window itself keeps the timer from also firing inside the next dispatch.
  void run_timer(double now_ms);
  void show();
  void hide();
  // A new logical size; the handler hears of it through `resized`.
  Status resize(double logical_width, double logical_height);
  void request_redraw();
  // Drops the handler and destroys the window; the display connection closes with the object.
  void close();
  bool closed() const noexcept;
  // The display connection's descriptor, for the host's descriptor loop; -1 once closed.
  int fd() const noexcept;
  xcb_window_t window() const noexcept;
  bool shared_memory() const noexcept;
  // Errors the display sent back for this window's requests, reported or not.
  int x_errors() const noexcept;

  class Impl;

 private:
  explicit ShellWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace weftline_host_native
