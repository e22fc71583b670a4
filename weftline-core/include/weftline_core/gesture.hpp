// The gesture recognizer: turns the window's raw input into events for single controls (press,
// click with a count, drag, wheel, hover, dwell, keys for the focused control, drops).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "weftline_core/input.hpp"
#include "weftline_core/layout.hpp"

namespace weftline_core {

class GestureRecognizer {
 public:
  enum class State : uint8_t {
    Idle,
    PressedWithoutDragTarget,  // another button, or a press beside every control
    Pressed,                   // the primary button on a control, not moved far yet
    Dragging,
  };

  static constexpr double DOUBLE_CLICK_INTERVAL_MS = 400.0;
  static constexpr double DWELL_DELAY_MS = 500.0;
  static constexpr float DRAG_THRESHOLD = 3.0f;  // logical units the pointer must exceed
  // Wheel deltas beyond this many lines are clamped: no real wheel turns that far in one event.
  static constexpr float WHEEL_LIMIT_LINES = 64.0f;

  // Appends the control events that `raw` causes. Events with a position that is not a number are
  // ignored (a release then ends its gesture where the pointer was last seen).
  void handle(const Layout& layout, const RawEvent& raw, std::vector<ControlInput>& out);
  // Fires the dwell once the pointer has rested on a control long enough.
  void tick(double now, std::vector<ControlInput>& out);
  // Whether a tick at `now` would fire the dwell.
  bool dwell_due(double now) const noexcept {
    return dwell_pending_ && hovering_ && state_ == State::Idle &&
           now - hover_start_ >= DWELL_DELAY_MS;
  }
  // Ends a drag in progress (without a target) and returns to idle.
  void cancel(std::vector<ControlInput>& out);
  void set_hover(std::optional<ControlId> control, double now, std::vector<ControlInput>& out);
  // A hovered or focused control whose page is no longer shown loses the hover (without a
  // PointerLeave) or the focus.
  void set_shown_pages(const Layout& layout, std::span<const uint16_t> pages);

  State state() const noexcept { return state_; }
  std::optional<ControlId> hover() const noexcept {
    return hovering_ ? std::optional<ControlId>(hover_control_) : std::nullopt;
  }
  // The control being pressed or dragged with the primary button.
  std::optional<ControlId> active() const noexcept;
  std::optional<ControlId> focus() const noexcept {
    return focused_ ? std::optional<ControlId>(focus_control_) : std::nullopt;
  }
  std::span<const uint16_t> shown_pages() const noexcept { return shown_pages_; }

 private:
  void press(const Layout& layout, const RawEvent& raw, std::vector<ControlInput>& out);
  void release(const Layout& layout, const RawEvent& raw, std::vector<ControlInput>& out);
  void move(const Layout& layout, const RawEvent& raw, std::vector<ControlInput>& out);
  std::optional<ControlId> hit(const Layout& layout, float x, float y) const;

  State state_ = State::Idle;
  // the current press
  uint8_t pressed_button_ = BUTTON_PRIMARY;
  uint32_t button_detail_ = 0;
  std::optional<ControlId> pressed_control_;
  float press_x_ = 0.0f;
  float press_y_ = 0.0f;
  double press_time_ = 0.0;
  float last_x_ = 0.0f;  // position of the last drag event
  float last_y_ = 0.0f;
  // the last click, for double clicks
  bool last_click_valid_ = false;
  double last_click_time_ = 0.0;
  ControlId last_click_control_;
  uint8_t last_click_count_ = 0;
  // hover
  bool hovering_ = false;
  ControlId hover_control_;
  bool dwell_pending_ = false;
  double hover_start_ = 0.0;
  // keyboard focus: the last control pressed
  bool focused_ = false;
  ControlId focus_control_;
  std::vector<uint16_t> shown_pages_;
};

}  // namespace weftline_core
