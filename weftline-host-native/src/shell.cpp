// The window shell on xcb: one display connection per window, opened and served on the host's
// main thread. Events wait in the connection until the host's timer or descriptor callback calls
// `dispatch`, so every handler callback runs on that thread.
#include "weftline_host_native/shell.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "atoms.hpp"
#include "cursors.hpp"
#include "drop_target.hpp"
#include "keyboard.hpp"
#include "weftline_host_native/clock.hpp"
#include "xcb_handles.hpp"

namespace weftline_host_native {
namespace {

// Structure notification brings the size changes. Client messages and selection answers, which the
// drop target needs, arrive without being selected here.
constexpr uint32_t EVENT_MASK = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// The result stays between 1 and 32767: X refuses a window without width or height, and create
// narrows the value to 16 bits. The negated comparison also sends NaN to 1. For example, 300.4 at
// scale 1.5 is 450.6 and gives 451.
uint32_t to_pixels(double logical, double scale) {
  const double pixels = std::round(logical * scale);
  if (!(pixels >= 1.0)) return 1;
  return pixels > 32767.0 ? 32767u : uint32_t(pixels);
}

ShellModifiers modifiers_of(uint16_t state) {
  return {(state & XCB_MOD_MASK_SHIFT) != 0, (state & XCB_MOD_MASK_1) != 0,
          (state & XCB_MOD_MASK_CONTROL) != 0};
}

// X buttons 1 left, 2 middle, 3 right; 4 to 7 are the wheel; the rest are "other".
uint8_t button_of(uint8_t detail) {
  // The numbering changes on the way: right becomes 1 and middle becomes 2. Events carry the raw X
  // number beside this one, so buttons 8 and 9, both 3 here, can still be told apart.
  switch (detail) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 2:
      return 2;
    default:
      return 3;
  }
}

// The core protocol's error names, by code.
std::string error_name(uint8_t code) {
  // The position in the table is the error code, so the order must stay: code 3 is BadWindow and
  // 17 is BadImplementation.
  static constexpr std::array<const char*, 18> NAMES = {
      "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
  if (code < NAMES.size()) return NAMES[code];
  return "error " + std::to_string(code);  // an extension's
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

// The window's state behind ShellWindow, and the context its handler works through. It goes
// through create, adopt and map in that order, then lives on dispatch until close. The handler is
// null before adopt and after close, and window_ is XCB_NONE before create and after close; the
// methods test these to find out whether there is still something to act on.
class ShellWindow::Impl final : public WindowContext {
 public:
  Impl(ConnectionPtr connection, xcb_screen_t* screen, const ChildWindowOptions& o)
      : c_(std::move(connection)),
        screen_(screen),
        parent_(xcb_window_t(o.parent)),
        scale_(o.scale),
        shm_(o.shared_memory),
        x_error_(o.x_error),
        atoms_(Atoms::intern(c_.get())),
        keyboard_(c_.get()),
        cursors_(c_.get(), screen) {}

  ~Impl() override { close(); }

  Status create(const ChildWindowOptions& o) {
    width_ = to_pixels(o.logical_width, scale_);
    height_ = to_pixels(o.logical_height, scale_);
    window_ = xcb_generate_id(c_.get());
    // The mask is set at creation, so no event between creating the window and selecting its
    // events can be missed.
    const uint32_t values[] = {EVENT_MASK};
    const xcb_void_cookie_t made = xcb_create_window_checked(
        c_.get(), XCB_COPY_FROM_PARENT, window_, parent_, 0, 0, uint16_t(width_), uint16_t(height_),
        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    // The check waits for the server's answer, so a bad parent is found here and not as a later
    // error event. Clearing window_ makes alive false, and close then destroys nothing.
    if (ErrorPtr error{xcb_request_check(c_.get(), made)}) {
      window_ = XCB_NONE;
      return weftline_model::error("the host window " + std::to_string(parent_) +
                                   " does not exist or cannot hold a child");
    }
    // The title is stored twice, as the older plain string property and as UTF-8.
    xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, uint32_t(o.title.size()), o.title.data());
    xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, window_, atoms_.net_wm_name,
                        atoms_.utf8_string, 8, uint32_t(o.title.size()), o.title.data());
    // The drop target needs the window's id, which is why it is optional and built only now.
    drop_.emplace(c_.get(), window_, atoms_);
    return {};
  }

  // Maps the new window and waits for the server to have done it (one round trip): the host's
  // own connection sees a mapped child as soon as the opening returns, not whenever the server
  // gets round to this connection's requests.
  void map() {
    xcb_map_window(c_.get(), window_);
    // The reply itself is not used. The server handles the requests of one connection in order, so
    // an answer to this one shows that the mapping before it is done.
    ReplyPtr<xcb_get_input_focus_reply_t> sync{
        xcb_get_input_focus_reply(c_.get(), xcb_get_input_focus(c_.get()), nullptr)};
  }

  void adopt(std::unique_ptr<WindowHandler> handler) { handler_ = std::move(handler); }

  // ---- WindowContext ----
  double scale() const override { return scale_; }
  // Only a flag is set. Several requests between two calls of dispatch lead to one draw.
  void request_redraw() override { redraw_ = true; }
  // The stored size is left alone here. The server answers with a configure event, and handle then
  // updates the size and tells the handler.
  Status resize(double logical_width, double logical_height) override {
    if (!alive()) return weftline_model::error("the editor window is closed");
    const uint32_t size[] = {to_pixels(logical_width, scale_), to_pixels(logical_height, scale_)};
    xcb_configure_window(c_.get(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(c_.get());
    return {};
  }
  void set_cursor(weftline_core::CursorShape shape) override {
    if (!alive()) return;
    const uint32_t cursor[] = {cursors_.get(shape)};
    xcb_change_window_attributes(c_.get(), window_, XCB_CW_CURSOR, cursor);
    xcb_flush(c_.get());
  }
  // No thread or system timer is involved: dispatch compares the clock with the due time, so ticks
  // come no more often than the host calls it. Starting again replaces the period.
  Status start_timer(uint32_t period_ms) override {
    if (period_ms == 0) return weftline_model::error("a window timer needs a period");
    timer_period_ms_ = period_ms;
    next_timer_ms_ = clock_ms() + period_ms;
    return {};
  }
  xcb_connection_t* connection() const override { return c_.get(); }
  xcb_window_t window() const override { return window_; }

  // ---- the shell's own operations ----
  bool alive() const { return c_ && window_ != XCB_NONE && !xcb_connection_has_error(c_.get()); }
  bool shared_memory() const { return shm_; }
  int x_errors() const { return x_errors_; }
  int fd() const { return c_ ? xcb_get_file_descriptor(c_.get()) : -1; }

  // With read_socket, events are fetched from the connection; without it, only those xcb has
  // already read are taken, such as events that came in while waiting for a reply. The order is a
  // refused size, events, timer, drawing, then the flush, so one draw covers all that the earlier
  // steps changed.
  void dispatch(bool read_socket) {
    if (!alive() || !handler_) return;
    if (size_refused_) report_size();
    const auto next = [&] {
      return read_socket ? xcb_poll_for_event(c_.get()) : xcb_poll_for_queued_event(c_.get());
    };
    while (EventPtr event{next()}) {
      handle(*event);
      // Handling an event may have closed the window, which drops the handler that the remaining
      // events would need.
      if (!handler_) return;
    }
    if (timer_period_ms_ != 0) {
      if (const double now = clock_ms(); now >= next_timer_ms_) run_timer(now);
    }
    if (redraw_ && alive()) {
      // The flag is cleared before drawing so that a request made during the draw is kept for the
      // next call.
      redraw_ = false;
      if (!handler_->draw()) redraw_ = true;  // the handler keeps what it still has to show
    }
    // This also sends requests that were queued without a flush, such as keys handed to the
    // parent.
    if (alive()) xcb_flush(c_.get());
  }

  void run_timer(double now_ms) {
    if (!alive() || !handler_ || timer_period_ms_ == 0) return;
    // The next tick counts from now, not from the missed due time, so a late call does not cause a
    // burst: with a period of 16, a tick due at 100 but run at 130 is next due at 146. A direct
    // call does not look at the due time and postpones the next tick in the same way.
    next_timer_ms_ = now_ms + timer_period_ms_;
    handler_->timer(now_ms);
  }

  void set_mapped(bool mapped) {
    if (!alive()) return;
    if (mapped) {
      xcb_map_window(c_.get(), window_);
    } else {
      xcb_unmap_window(c_.get(), window_);
    }
    xcb_flush(c_.get());
  }

  // A second call finds nothing left to do, so the destructor can call this after an explicit
  // close. The connection itself stays open until the object is destroyed.
  void close() {
    handler_.reset();  // the handler may still use the connection while it goes
    drop_.reset();
    if (alive()) {
      xcb_destroy_window(c_.get(), window_);
      xcb_flush(c_.get());
    }
    window_ = XCB_NONE;
  }
  bool closed() const { return window_ == XCB_NONE; }

 private:
  EventStatus deliver(const ShellEvent& e) {
    return handler_ ? handler_->event(e) : EventStatus::Ignored;
  }

  // Some cases use the handler without testing it, so it must be set on entry; dispatch checks
  // that before each event.
  void handle(const xcb_generic_event_t& generic) {
    // The top bit marks events sent by another client. Masking it makes them take the same path as
    // the server's own.
    switch (generic.response_type & 0x7f) {
      case XCB_EXPOSE: {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(generic);
        // The count says how many expose events of the same series still follow, so the handler is
        // told once, at the last one.
        if (e.count == 0) {
          handler_->damage();
          redraw_ = true;
        }
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(generic);
        // Configure events also report moves, which leave the size as it was and need no answer.
        if (e.window != window_ || (e.width == width_ && e.height == height_)) break;
        width_ = e.width;
        height_ = e.height;
        report_size();
        break;
      }
      case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(generic);
        // Positions stay in window pixels; they are not divided by the scale.
        deliver(PointerMoved{double(e.event_x), double(e.event_y), modifiers_of(e.state)});
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(generic);
        const ShellModifiers m = modifiers_of(e.state);
        // Each wheel step arrives as a press and a release. The press becomes one step, with up
        // and right positive, and the release is dropped below, so a step is not counted twice.
        if (e.detail >= 4 && e.detail <= 7) {
          const float up = e.detail == 4 ? 1.0f : e.detail == 5 ? -1.0f : 0.0f;
          const float right = e.detail == 7 ? 1.0f : e.detail == 6 ? -1.0f : 0.0f;
          deliver(WheelScrolled{right, up, false, m});
          break;
        }
        // A click makes the editor the keyboard's target, as in any window.
        xcb_set_input_focus(c_.get(), XCB_INPUT_FOCUS_PARENT, window_, e.time);
        deliver(ButtonPressed{button_of(e.detail), e.detail, m});
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(generic);
        if (e.detail >= 4 && e.detail <= 7) break;
        deliver(ButtonReleased{button_of(e.detail), e.detail, modifiers_of(e.state)});
        break;
      }
      case XCB_ENTER_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(generic);
        // Grabs starting or ending also produce enter and leave events, with another mode,
        // although the pointer did not cross the border.
        if (e.mode == XCB_NOTIFY_MODE_NORMAL) deliver(PointerEntered{});
        break;
      }
      case XCB_LEAVE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_leave_notify_event_t&>(generic);
        if (e.mode == XCB_NOTIFY_MODE_NORMAL) deliver(PointerLeft{});
        break;
      }
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(generic);
        // Presses and releases share one event layout, so the type is what tells them apart.
        const bool down = (generic.response_type & 0x7f) == XCB_KEY_PRESS;
        const EventStatus status =
            deliver(KeyInput{keyboard_.name(e.detail, e.state), modifiers_of(e.state), down});
        // The decision is made for each event, so a release can reach the parent even if its press
        // was used here.
        if (status == EventStatus::Ignored) give_key_to_parent(e);
        break;
      }
      case XCB_FOCUS_IN: {
        const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(generic);
        if (e.mode == XCB_NOTIFY_MODE_NORMAL) deliver(FocusGained{});
        break;
      }
      case XCB_FOCUS_OUT: {
        const auto& e = reinterpret_cast<const xcb_focus_out_event_t&>(generic);
        // Only a real move of the keyboard focus elsewhere. Under the server's default
        // pointer-root focus the window "has" the focus while the pointer is in it; taking it for
        // real on a click first sends a focus-out with detail Pointer, which must not end the
        // drag that the click just began.
        const bool moved_away = e.detail == XCB_NOTIFY_DETAIL_ANCESTOR ||
                                e.detail == XCB_NOTIFY_DETAIL_VIRTUAL ||
                                e.detail == XCB_NOTIFY_DETAIL_NONLINEAR ||
                                e.detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL;
        if (e.mode == XCB_NOTIFY_MODE_NORMAL && moved_away) deliver(FocusLost{});
        break;
      }
      case XCB_CLIENT_MESSAGE:
        if (drop_) {
          drop_->client_message(reinterpret_cast<const xcb_client_message_event_t&>(generic),
                                [this](const ShellEvent& e) { return deliver(e); });
        }
        break;
      case XCB_SELECTION_NOTIFY:
        if (drop_) {
          drop_->selection_notify(reinterpret_cast<const xcb_selection_notify_event_t&>(generic),
                                  [this](const ShellEvent& e) { return deliver(e); });
        }
        break;
      // Type 0 is not an event but an X error, from a request that was sent without asking for a
      // check.
      case 0:
        report_error(reinterpret_cast<const xcb_generic_error_t&>(generic));
        break;
      default:
        break;
    }
  }

  // Errors are counted without limit, but the callback hears of at most the first X_ERROR_REPORTS,
  // the last of them with the closing note. This keeps an error that recurs with each frame from
  // flooding the host.
  void report_error(const xcb_generic_error_t& e) {
    ++x_errors_;
    if (!x_error_ || x_errors_ > X_ERROR_REPORTS) return;
    std::string message = "X error " + error_name(e.error_code) + " for request " +
                          std::to_string(e.major_code) + "." + std::to_string(e.minor_code) +
                          " on " + hex(e.resource_id) + " (editor window " + hex(window_) + ")";
    if (x_errors_ == X_ERROR_REPORTS) message += "; further X errors are not reported";
    x_error_(message);
  }

  void report_size() {
    // The logical size is worked out from the pixels the window really has: 450 pixels at scale
    // 1.5 are 300.
    const SizeReport report{width_ / scale_, height_ / scale_, width_, height_, scale_};
    // A refusal is remembered, and dispatch reports the size again on its next call even if no new
    // event arrives.
    size_refused_ = !handler_->resized(report);
  }

  // A key the editor does not want goes to the host's window, which sees it as its own.
  void give_key_to_parent(const xcb_key_press_event_t& e) {
    // The copy names the parent as the event's window, because the original still names the
    // editor's.
    xcb_key_press_event_t copy = e;
    copy.event = parent_;
    copy.child = XCB_NONE;
    // The mask limits delivery to clients that selected this kind of key event on the parent.
    const uint32_t mask = (e.response_type & 0x7f) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                                    : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(c_.get(), 0, parent_, mask, reinterpret_cast<const char*>(&copy));
  }

  // The connection comes first because members are built in this order and destroyed in reverse:
  // the atoms, keyboard, cursors and drop target all receive its raw pointer and must be gone
  // before it closes.
  ConnectionPtr c_;
  xcb_screen_t* screen_;
  xcb_window_t parent_;
  xcb_window_t window_ = XCB_NONE;
  double scale_;
  bool shm_;
  ErrorReport x_error_;
  int x_errors_ = 0;
  Atoms atoms_;
  Keyboard keyboard_;
  Cursors cursors_;
  std::optional<DropTarget> drop_;
  std::unique_ptr<WindowHandler> handler_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool redraw_ = false;
  bool size_refused_ = false;  // the handler failed to take the window's size: tell it again
  uint32_t timer_period_ms_ = 0;
  double next_timer_ms_ = 0.0;
};

Result<std::unique_ptr<ShellWindow>> ShellWindow::open_child(const ChildWindowOptions& options,
                                                             const HandlerBuilder& build) {
  // X ids have 32 bits and 0 means no window. Without the range check, the conversion to
  // xcb_window_t would cut a larger number down to some other window's id.
  if (options.parent == 0 || options.parent > 0xffffffffu) {
    return weftline_model::error("the host window id " + std::to_string(options.parent) +
                                 " names no X11 window");
  }
  // The negated comparison catches NaN as well as zero and negative values; infinity needs its own
  // test.
  if (!(options.scale > 0.0) || !std::isfinite(options.scale)) {
    return weftline_model::error("the window scale must be a positive number");
  }
  int screen_number = 0;
  // xcb_connect returns an object even when it fails, so success has to be asked for with
  // xcb_connection_has_error.
  ConnectionPtr c(xcb_connect(nullptr, &screen_number));
  // A server that just served a burst of short connections can refuse the next handshake for a
  // moment (seen with Xvfb); a few short retries ride that out.
  for (int attempt = 0; attempt < 5 && xcb_connection_has_error(c.get()); ++attempt) {
    // The host's thread waits here, for at most five pauses of 20 ms, 100 ms in all.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.reset(xcb_connect(nullptr, &screen_number));
  }
  if (xcb_connection_has_error(c.get())) {
    const char* name = std::getenv("DISPLAY");
    return weftline_model::error("could not connect to the X display " +
                                 std::string(name ? name : "(DISPLAY is not set)"));
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  // The setup lists the screens in order, so the number from the display name is reached by
  // stepping; rem stops the walk at the end of the list.
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;
  auto impl = std::make_unique<Impl>(std::move(c), screen, options);
  if (Status made = impl->create(options); !made) return weftline_model::Error{made.error()};
  // The builder gets a window that exists but is not yet visible. If it fails, destroying impl
  // also destroys the window.
  auto built = build(*impl);
  if (!built) return weftline_model::Error{built.error()};
  impl->adopt(std::move(*built));
  // Mapping comes last, so a window appears only once it has a handler to draw it.
  impl->map();
  return std::unique_ptr<ShellWindow>(new ShellWindow(std::move(impl)));
}

ShellWindow::ShellWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The destructor is defined here because deleting Impl needs its full definition, which the header
// does not have.
ShellWindow::~ShellWindow() = default;

void ShellWindow::dispatch(bool read_socket) { impl_->dispatch(read_socket); }
void ShellWindow::run_timer(double now_ms) { impl_->run_timer(now_ms); }
void ShellWindow::show() { impl_->set_mapped(true); }
void ShellWindow::hide() { impl_->set_mapped(false); }
void ShellWindow::close() { impl_->close(); }
Status ShellWindow::resize(double logical_width, double logical_height) {
  return impl_->resize(logical_width, logical_height);
}
void ShellWindow::request_redraw() { impl_->request_redraw(); }
bool ShellWindow::closed() const noexcept { return impl_->closed(); }
// After close the connection is still open, but -1 tells the host that there is nothing left to
// watch.
int ShellWindow::fd() const noexcept { return impl_->closed() ? -1 : impl_->fd(); }
xcb_window_t ShellWindow::window() const noexcept { return impl_->window(); }
bool ShellWindow::shared_memory() const noexcept { return impl_->shared_memory(); }
int ShellWindow::x_errors() const noexcept { return impl_->x_errors(); }

}  // namespace weftline_host_native
