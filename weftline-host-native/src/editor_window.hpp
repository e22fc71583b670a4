// The open editor window: the view it shows, the canvas the view paints, the presenter that copies
// the canvas to the screen, the translation of the shell's input, the zoom, the cursor shown and
// what still has to reach the screen. The shell's handler and the plug-in's EmbeddedWindow share it
// in a WindowCell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "weftline_core/cursor.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_host_native/present.hpp"
#include "weftline_host_native/shell.hpp"
#include "weftline_host_native/translate.hpp"
#include "weftline_host_native/view.hpp"
#include "weftline_host_native/window.hpp"

namespace weftline_host_native {

class EditorWindow {
 public:
  EditorWindow(std::unique_ptr<WindowView> view, Presenter presenter,
               const WindowDescription& description, double window_scale);
  // A gesture still in progress ends with the window, so the host sees its end.
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Takes the window's scale and the zoom to the input, the view and a new canvas and frame
  // buffer of the view's size; the next draw copies the whole canvas.
  Status apply_scale(double scale);
  // Paints what the view changed into the canvas and presents it (all of it while a whole copy
  // is pending).
  Status draw();
  // Ticks the view unless it ticked less than 8 ms before `now_ms`.
  void tick(double now_ms);
  // One shell event. A key the view does not take goes back to the host (Ignored); the rest reach
  // the view as raw input, and the view's cursor reaches the window.
  EventStatus input(const ShellEvent& event, WindowContext& context);
  // The window was exposed: the next draw shows the whole picture again.
  void exposed();
  // The next draw copies the whole canvas.
  void redraw_all() { redraw_ = Redraw::Full; }
  // Whether a draw has anything to show.
  bool wants_draw() const { return redraw_ == Redraw::Full || view_->has_damage(); }
  bool has_damage() const { return view_->has_damage(); }

  float zoom() const { return zoom_; }
  // A new zoom, which the canvas takes at the next apply_scale; false when it is the current one
  // (NaN on either side always differs).
  bool set_zoom(float zoom);
  // The window's size in logical units at the current zoom.
  double logical_width() const { return double(base_width_ * zoom_); }
  double logical_height() const { return double(base_height_ * zoom_); }
  void set_badge(std::string text) { view_->set_badge(std::move(text)); }

 private:
  // What still has to reach the window: nothing, the last picture again, or the whole canvas.
  enum class Redraw : uint8_t { None, Partial, Full };

  std::unique_ptr<WindowView> view_;
  // the view's two drivers (host timer, window timer) share one tick per 8 ms
  bool ticked_ = false;
  double last_tick_ms_ = 0.0;
  weftline_core::Pixmap canvas_;
  Presenter presenter_;
  Translator translator_;
  float base_width_;
  float base_height_;
  float zoom_;
  bool key_passthrough_;
  Redraw redraw_ = Redraw::Full;
  weftline_core::CursorShape cursor_ = weftline_core::CursorShape::Arrow;  // the window shows
};

}  // namespace weftline_host_native
