// The render state of an open editor window (the view, its canvas and the presenter) and the
// handler that receives the shell's callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "weftline_core/raster.hpp"
#include "weftline_host_native/present.hpp"
#include "weftline_host_native/translate.hpp"
#include "weftline_host_native/view.hpp"
#include "weftline_host_native/window.hpp"

namespace weftline_host_native {

// What still has to reach the window: nothing, the last picture again, or the whole canvas.
enum Redraw : uint8_t { REDRAW_NONE = 0, REDRAW_PARTIAL = 1, REDRAW_FULL = 2 };

class Inner {
 public:
  Inner(std::unique_ptr<WindowView> view, Presenter presenter, const WindowDescription& description,
        double window_scale);

  Status apply_scale(double scale);
  Status draw();
  // Ticks the view unless it ticked less than 8 ms before `now_ms`.
  void tick(double now_ms);
  bool wants_draw() const { return redraw == REDRAW_FULL || view->has_damage(); }

  std::unique_ptr<WindowView> view;
  bool ticked = false;
  double last_tick_ms = 0.0;
  weftline_core::Pixmap pixmap;
  Presenter presenter;
  Translator translator;
  float base_width;
  float base_height;
  float zoom;
  bool key_passthrough;
  uint8_t redraw = REDRAW_FULL;
  uint8_t cursor = 0;
};

// Inner behind a busy mark: a callback that re-enters while it is in use is deferred or dropped.
struct InnerCell {
  explicit InnerCell(Inner value) : inner(std::move(value)) {}
  ~InnerCell();
  Inner inner;
  bool busy = false;
};

class InnerUse {
 public:
  explicit InnerUse(InnerCell& cell) : cell_(cell.busy ? nullptr : &cell) {
    if (cell_) cell_->busy = true;
  }
  ~InnerUse() {
    if (cell_) cell_->busy = false;
  }
  InnerUse(const InnerUse&) = delete;
  InnerUse& operator=(const InnerUse&) = delete;
  explicit operator bool() const noexcept { return cell_ != nullptr; }
  Inner* operator->() const noexcept { return &cell_->inner; }
  Inner& operator*() const noexcept { return cell_->inner; }

 private:
  InnerCell* cell_;
};

class EditorWindow final : public WindowHandler {
 public:
  EditorWindow(WindowContext& context, std::shared_ptr<InnerCell> inner)
      : context_(context), inner_(std::move(inner)) {}

  Status draw() override;
  void damage() override;
  Status resized(const SizeReport& report) override;
  EventStatus event(const ShellEvent& event) override;
  void timer(double now_ms) override;

 private:
  void request_redraw_if_needed(const Inner& inner);

  WindowContext& context_;
  std::shared_ptr<InnerCell> inner_;
  std::optional<SizeReport> pending_resize_;
  bool pending_redraw_ = false;
};

}  // namespace weftline_host_native
