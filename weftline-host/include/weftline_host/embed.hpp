// The host side of an embedded editor: a real top-level X11 window to parent it, a main loop that
// runs the plug-in's timers and descriptors, injected input (XTEST) and the pixels read back.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weftline_clap/abi.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_host/host.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host {

class HostWindow {
 public:
  // A mapped top-level window of `width` x `height` pixels on the display named by DISPLAY.
  static weftline_model::Result<std::unique_ptr<HostWindow>> open(uint32_t width, uint32_t height,
                                                                  const std::string& title);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // What set_parent is given.
  clap_window_t clap() const noexcept { return {CLAP_WINDOW_API_X11, {.x11 = window_}}; }
  xcb_window_t id() const noexcept { return window_; }
  void resize(uint32_t width, uint32_t height);
  // Destroys the window now (a host whose window vanished).
  void destroy();

  // The children of this window, oldest first (the editor is one).
  std::vector<xcb_window_t> children() const;
  struct Geometry {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    bool mapped = false;
  };
  std::optional<Geometry> geometry(xcb_window_t window) const;
  // A window's pixels as the server has them, opaque.
  std::optional<weftline_core::Pixmap> read_back(xcb_window_t window) const;

  // ---- input through XTEST, at positions inside this window ----
  void move_pointer(int32_t x, int32_t y);
  void button(uint8_t x_button, bool down);
  // A key by X key symbol (e.g. 0x61 for "a"); false when the keyboard has no key for it.
  bool key(uint32_t keysym, bool down);
  // Waits until the server has handled everything sent so far.
  void sync() const;
  // The window that has the keyboard now, as the server sees it.
  xcb_window_t input_focus() const;

  // Moves the keyboard as a window manager does when the user activates a window: to `target`,
  // a window, or XCB_INPUT_FOCUS_POINTER_ROOT (the server's own default, where the window under
  // the pointer has it).
  void set_focus(xcb_window_t target);

  // ---- files dragged out of this window and dropped on `target` (XDND, as a file manager) ----
  enum class Drop : uint8_t { None, Offered, Dropped, Finished, Refused };
  // Offers the files over `target` at (x, y) inside this window. `pump` carries the drag on: the
  // drop once the target accepts a copy, the "text/uri-list" when the target asks for it, until
  // the target says it finished (`drop` becomes Finished) or turned the files down (Refused).
  void drop_files(xcb_window_t target, int32_t x, int32_t y, std::vector<std::string> paths);
  Drop drop = Drop::None;

  // Drains this window's own events: keys reaching it, a close request and the drag's replies.
  void pump();
  int keys_received = 0;
  int x_errors = 0;  // errors the server sent back for this window's requests
  bool close_requested = false;

 private:
  HostWindow() = default;
  // Answers for the drag in progress; false when `e` is none of its messages.
  bool drag_event(const xcb_generic_event_t& e);
  void send_xdnd(xcb_window_t to, const char* type, uint32_t d1, uint32_t d2, uint32_t d3,
                 uint32_t d4);

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
  xcb_atom_t delete_atom_ = 0;
  xcb_atom_t protocols_atom_ = 0;
  // the drag in progress
  xcb_window_t drop_target_ = 0;
  std::string drop_list_;  // the files as a "text/uri-list"
};

// The host's main thread: fires the registered timers at their periods and hands ready
// descriptors to the plug-in, as a DAW's event loop does.
class MainLoop {
 public:
  MainLoop(Host& host, Plugin& plugin) : host_(host), plugin_(plugin) {}
  // Also drives a host window's own events, if given.
  void watch(HostWindow* window) { window_ = window; }
  // Runs for `ms` milliseconds.
  void run_for(double ms);
  // Runs until `done` answers true or `timeout_ms` passed; whether `done` became true.
  bool run_until(const std::function<bool()>& done, double timeout_ms);
  // One round: descriptors ready within `wait_ms`, then the timers that are due.
  void step(double wait_ms);
  int timer_calls = 0;
  int fd_calls = 0;
  // Wall time spent inside the plug-in's timer and descriptor callbacks: what the plug-in itself
  // costs the main thread, apart from the loop's own waiting and waking.
  double callback_ms = 0.0;

 private:
  double due_ms(clap_id id, uint32_t period, double now);
  Host& host_;
  Plugin& plugin_;
  HostWindow* window_ = nullptr;
  std::vector<std::pair<clap_id, double>> next_;  // the next due time of each timer
};

}  // namespace weftline_host
