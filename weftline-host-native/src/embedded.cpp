// Opening the embedded editor window and the plug-in's handle on it.
#include <cmath>
#include <optional>
#include <utility>

#include "editor_window.hpp"
#include "editor_window_handler.hpp"
#include "weftline_host_native/clock.hpp"
#include "weftline_host_native/x11_surface.hpp"

namespace weftline_host_native {
namespace {

// The shell's builder step: the view, the frame buffer and the timer of the new window, and its
// first picture.
Result<WindowCell> build_window(WindowContext& context, const WindowDescription& description,
                                const ViewBuilder& build_view) {
  auto view = build_view();
  if (!view) return weftline_model::Error{view.error()};
  auto surface =
      make_x11_surface(context.connection(), context.window(), description.shared_memory);
  if (!surface) return weftline_model::Error{surface.error()};
  if (Status started = context.start_timer(16); !started) {
    return weftline_model::Error{started.error()};
  }

  WindowCell cell(std::in_place, std::move(*view), Presenter(std::move(*surface)), description,
                  context.scale());
  {
    auto window = cell.write();  // nothing else holds the new cell
    if (Status scaled = window->apply_scale(context.scale()); !scaled) {
      return weftline_model::Error{scaled.error()};
    }
    if (Status drawn = window->draw(); !drawn) return weftline_model::Error{drawn.error()};
  }
  return cell;
}

}  // namespace

Result<EmbeddedWindow> open_embedded(uint64_t parent, const WindowDescription& description,
                                     ViewBuilder view) {
  ChildWindowOptions options;
  options.parent = parent;
  options.title = description.title;
  options.logical_width = double(description.base_width * description.zoom);
  options.logical_height = double(description.base_height * description.zoom);
  options.scale = description.scale;
  options.shared_memory = description.shared_memory;
  options.x_error = description.x_error;
  std::optional<WindowCell> window;  // the built window, for the plug-in's handle
  auto shell = ShellWindow::open_child(
      options, [&](WindowContext& context) -> Result<std::unique_ptr<WindowHandler>> {
        auto built = build_window(context, description, view);
        if (!built) return weftline_model::Error{built.error()};
        window = *built;
        return std::unique_ptr<WindowHandler>(
            std::make_unique<EditorWindowHandler>(context, std::move(*built)));
      });
  if (!shell) return weftline_model::Error{shell.error()};
  return EmbeddedWindow(std::move(*shell), std::move(*window));
}

EmbeddedWindow::EmbeddedWindow(std::unique_ptr<ShellWindow> shell, WindowCell window)
    : shell_(std::move(shell)), window_(std::move(window)) {}
EmbeddedWindow::EmbeddedWindow(EmbeddedWindow&& other) noexcept
    : shell_(std::move(other.shell_)),
      window_(std::exchange(other.window_, std::nullopt)),
      last_read_ms_(other.last_read_ms_) {}
EmbeddedWindow& EmbeddedWindow::operator=(EmbeddedWindow&& other) noexcept {
  if (this != &other) {
    close();
    shell_ = std::move(other.shell_);
    window_ = std::exchange(other.window_, std::nullopt);
    last_read_ms_ = other.last_read_ms_;
  }
  return *this;
}

EmbeddedWindow::~EmbeddedWindow() { close(); }

void EmbeddedWindow::close() {
  window_.reset();
  if (shell_) shell_->close();
}

bool EmbeddedWindow::open() const noexcept { return shell_ && !shell_->closed(); }
int EmbeddedWindow::fd() const noexcept { return open() ? shell_->fd() : -1; }

void EmbeddedWindow::show() {
  if (open()) shell_->show();
}
void EmbeddedWindow::hide() {
  if (open()) shell_->hide();
}

void EmbeddedWindow::dispatch() {
  if (!open()) return;
  last_read_ms_ = clock_ms();
  shell_->dispatch();
}

void EmbeddedWindow::tick(bool fd_watched) {
  if (!open()) return;
  const double now = clock_ms();  // one reading serves the whole tick
  // The window timer ticks the view and applies a resize that waited; run from here, it does not
  // fire a second time inside the dispatch below.
  shell_->run_timer(now);
  const bool read_socket = !fd_watched || now - last_read_ms_ >= UNWATCHED_READ_MS;
  if (read_socket) last_read_ms_ = now;
  shell_->dispatch(read_socket);  // events, then the draw
}

void EmbeddedWindow::set_zoom(float zoom) {
  if (!open() || !window_) return;
  auto window = window_->write();
  if (!window || !window->set_zoom(zoom)) return;
  // The canvas follows when the shell reports the new size. A window that lost its display takes
  // no new size and has nothing to redraw.
  if (shell_->resize(window->logical_width(), window->logical_height())) shell_->request_redraw();
}

void EmbeddedWindow::set_badge(std::string text) {
  if (!window_) return;
  auto window = window_->write();
  if (!window) return;
  window->set_badge(std::move(text));
  if (window->has_damage() && open()) shell_->request_redraw();
}

std::optional<float> EmbeddedWindow::zoom() const {
  if (!window_) return std::nullopt;
  auto window = window_->read();
  if (!window) return std::nullopt;
  return window->zoom();
}

}  // namespace weftline_host_native
