// Opening the embedded editor window and the plug-in's handle on it.
#include <any>
#include <cmath>
#include <optional>

#include "inner.hpp"
#include "weftline_host_native/clock.hpp"
#include "weftline_host_native/x11_surface.hpp"

namespace weftline_host_native {
namespace {

// What the opening thread hands to the builder, and what the builder hands back.
struct Handoff {
  EditorCell editor;
  ViewBuilder view;
};
struct Ticker {
  std::weak_ptr<InnerCell> inner;
};
thread_local std::optional<std::any> HANDOFF;
thread_local std::optional<Ticker> TICKER;

}  // namespace

std::variant<std::unique_ptr<WindowHandler>, std::string> build_handler(
    WindowContext& context, const WindowDescription& description) {
  if (!HANDOFF) {
    return std::string(
        "weftline: the window builder ran on another thread; embedded editors are not supported "
        "on this platform yet");
  }
  std::any box = std::move(*HANDOFF);
  HANDOFF.reset();
  auto* handoff = std::any_cast<Handoff>(&box);
  if (!handoff) return std::string("weftline: window handoff type mismatch");

  std::unique_ptr<WindowView> view;
  {
    auto state = handoff->editor.write();
    if (!state) return std::string("editor state is busy");
    view = handoff->view(handoff->editor, *state);
  }
  auto surface =
      make_x11_surface(context.connection(), context.window(), description.shared_memory);
  if (auto* error = std::get_if<std::string>(&surface)) return std::move(*error);
  if (std::string error = context.start_timer(16); !error.empty()) return error;

  auto cell = std::make_shared<InnerCell>(
      Inner(std::move(view), handoff->editor,
            Presenter(std::move(std::get<std::unique_ptr<Surface>>(surface))), description,
            context.scale()));
  {
    InnerUse inner(*cell);
    if (std::string error = inner->apply_scale(context.scale()); !error.empty()) return error;
    if (std::string error = inner->draw(); !error.empty()) return error;
  }
  TICKER = Ticker{cell};
  return std::unique_ptr<WindowHandler>(std::make_unique<EditorWindow>(context, std::move(cell)));
}

std::variant<EmbeddedWindow, std::string> open_embedded(uint64_t parent,
                                                        const WindowDescription& description,
                                                        EditorCell editor, ViewBuilder view) {
  HANDOFF = std::any(Handoff{std::move(editor), std::move(view)});
  TICKER.reset();
  ChildWindowOptions options;
  options.parent = parent;
  options.title = description.title;
  options.logical_width = double(description.base_width * description.zoom);
  options.logical_height = double(description.base_height * description.zoom);
  options.scale = description.scale;
  options.shared_memory = description.shared_memory;
  auto shell = ShellWindow::open_child(
      options, [&](WindowContext& context) { return build_handler(context, description); });
  HANDOFF.reset();  // a value the builder did not take goes here, on this thread
  std::optional<Ticker> ticker = std::exchange(TICKER, std::nullopt);
  if (auto* error = std::get_if<std::string>(&shell)) return std::move(*error);
  return EmbeddedWindow(std::move(std::get<std::unique_ptr<ShellWindow>>(shell)),
                        ticker ? ticker->inner : std::weak_ptr<InnerCell>{});
}

EmbeddedWindow::EmbeddedWindow(std::unique_ptr<ShellWindow> shell, std::weak_ptr<InnerCell> inner)
    : shell_(std::move(shell)), inner_(std::move(inner)) {}
EmbeddedWindow::EmbeddedWindow(EmbeddedWindow&&) noexcept = default;
EmbeddedWindow& EmbeddedWindow::operator=(EmbeddedWindow&& other) noexcept {
  if (this != &other) {
    inner_.reset();
    if (shell_) shell_->close();
    shell_ = std::move(other.shell_);
    inner_ = std::move(other.inner_);
    last_read_ms_ = other.last_read_ms_;
  }
  return *this;
}

EmbeddedWindow::~EmbeddedWindow() {
  inner_.reset();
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
  if (!open()) return;
  auto cell = inner_.lock();
  if (!cell) return;
  InnerUse inner(*cell);
  if (!inner) return;
  if (zoom == inner->zoom) return;  // NaN on either side always differs
  inner->zoom = zoom;
  // The canvas follows when the shell reports the new size; a refused resize is dropped.
  shell_->resize(double(inner->base_width * zoom), double(inner->base_height * zoom));
  shell_->request_redraw();
}

void EmbeddedWindow::set_badge(std::string text) {
  auto cell = inner_.lock();
  if (!cell) return;
  InnerUse inner(*cell);
  if (!inner) return;
  inner->view->set_badge(std::move(text));
  if (inner->view->has_damage() && open()) shell_->request_redraw();
}

std::optional<float> EmbeddedWindow::zoom() const {
  auto cell = inner_.lock();
  if (!cell) return std::nullopt;
  return cell->inner.zoom;
}

}  // namespace weftline_host_native
