// The gesture recognizer's state machine: idle, pressed, dragging, and presses that cannot drag.
#include "weftline_core/gesture.hpp"

#include <algorithm>
#include <cmath>

namespace weftline_core {
namespace {

// Turns raw pointer, wheel, key and drop events into inputs addressed to controls, appended to the
// caller's list in the order they take effect. press(), move() and release() step the state, and a
// pressed control keeps receiving the gesture wherever the pointer goes. Pointer movement changes
// the hover only while idle, so release() works it out afresh at the end. tick() reports a resting
// pointer and needs times from the same clock as the events.
bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A delta that is not a number means nothing; a huge one is clamped to what a wheel can do.
std::optional<float> wheel_delta(float d) {
  if (std::isnan(d)) return std::nullopt;
  return std::clamp(d, -GestureRecognizer::WHEEL_LIMIT_LINES, GestureRecognizer::WHEEL_LIMIT_LINES);
}

}  // namespace

// A press that cannot drag is not reported, even when it landed on a control.
std::optional<ControlId> GestureRecognizer::active() const noexcept {
  if (state_ == State::Pressed || state_ == State::Dragging) return pressed_control_;
  return std::nullopt;
}

std::optional<ControlId> GestureRecognizer::hit(const Layout& layout, float x, float y) const {
  return layout.hit_test_shown(shown_pages_, x, y);
}

void GestureRecognizer::handle(const Layout& layout, const RawEvent& raw,
                               std::vector<ControlInput>& out) {
  switch (raw.kind) {
    case RawKind::Press:
      press(layout, raw, out);
      break;
    case RawKind::Release:
      release(layout, raw, out);
      break;
    case RawKind::Move:
      move(layout, raw, out);
      break;
    case RawKind::Leave:
      // While a button is held the leave is ignored; the release settles the hover.
      if (state_ == State::Idle && hovering_) {
        out.push_back({hover_control_, PointerLeave{}});
        hovering_ = false;
        dwell_pending_ = false;
      }
      break;
    case RawKind::Wheel: {
      if (!finite(raw.x, raw.y)) break;
      const auto dx = wheel_delta(raw.dx);
      const auto dy = wheel_delta(raw.dy);
      // A NaN in either delta drops the whole wheel event.
      if (!dx || !dy) break;
      if (const auto control = hit(layout, raw.x, raw.y)) {
        out.push_back({*control, Wheel{raw.modifiers, *dx, *dy}});
      }
      break;
    }
    case RawKind::Key:
      // Keys go to the control of the last press, not to the one under the pointer.
      if (focused_) out.push_back({focus_control_, KeyEvent{raw.key, raw.pressed}});
      break;
    case RawKind::FocusLost:
      focused_ = false;
      cancel(out);
      break;
    case RawKind::DropFiles:
    case RawKind::DropData:
      if (!finite(raw.x, raw.y)) break;
      if (const auto control = hit(layout, raw.x, raw.y)) {
        if (raw.kind == RawKind::DropFiles) {
          out.push_back({*control, DropFiles{raw.paths}});
        } else {
          out.push_back({*control, DropData{raw.items}});
        }
      }
      break;
    case RawKind::Ignored:
      break;
  }
}

void GestureRecognizer::press(const Layout& layout, const RawEvent& raw,
                              std::vector<ControlInput>& out) {
  if (state_ != State::Idle || !finite(raw.x, raw.y)) return;  // one press at a time
  pressed_button_ = raw.button;
  button_detail_ = raw.detail;
  // last_x_ and last_y_ start at the press point, so a release without usable coordinates has a
  // place to fall back on.
  press_x_ = last_x_ = raw.x;
  press_y_ = last_y_ = raw.y;
  press_time_ = raw.time_ms;
  pressed_control_ = hit(layout, raw.x, raw.y);
  // A press on no control clears the focus, yet still occupies the state until the same button is
  // released.
  if (!pressed_control_) {
    focused_ = false;
    state_ = State::PressedWithoutDragTarget;
    return;
  }
  focused_ = true;
  focus_control_ = *pressed_control_;
  out.push_back({*pressed_control_, Press{raw.modifiers, raw.x, raw.y, raw.button, raw.detail}});
  // Other buttons deliver Press and Release but lead to no Click and no drag.
  state_ = raw.button == BUTTON_PRIMARY ? State::Pressed : State::PressedWithoutDragTarget;
}

void GestureRecognizer::release(const Layout& layout, const RawEvent& raw,
                                std::vector<ControlInput>& out) {
  // A release that is not a number ends the gesture where the pointer was last seen.
  const bool known = finite(raw.x, raw.y);
  const float x = known ? raw.x : last_x_;
  const float y = known ? raw.y : last_y_;
  const auto release_event = [&] { return Release{raw.modifiers, x, y, raw.button, raw.detail}; };
  switch (state_) {
    case State::Idle:
      return;
    case State::PressedWithoutDragTarget: {
      // BUTTON_OTHER stands for several buttons, so the detail must match as well.
      const bool same = raw.button == pressed_button_ &&
                        (raw.button != BUTTON_OTHER || raw.detail == button_detail_);
      if (!same) return;
      if (pressed_control_) out.push_back({*pressed_control_, release_event()});
      break;
    }
    case State::Pressed: {
      // Releasing another button does not end the primary press.
      if (raw.button != BUTTON_PRIMARY) return;
      const ControlId control = *pressed_control_;
      out.push_back({control, release_event()});
      // A click continues the chain if it hits the same control within the interval, measured from
      // release to release. Three quick clicks count 1, 2, 3; a late one starts again at 1.
      const bool chained = last_click_valid_ && last_click_control_ == control &&
                           raw.time_ms - last_click_time_ <= DOUBLE_CLICK_INTERVAL_MS;
      // Stops at 255, so the 8-bit count cannot wrap to 0.
      const uint8_t count =
          chained ? static_cast<uint8_t>(std::min(last_click_count_ + 1, 255)) : uint8_t{1};
      last_click_valid_ = true;
      last_click_time_ = raw.time_ms;
      last_click_control_ = control;
      last_click_count_ = count;
      out.push_back({control, Click{raw.modifiers, count}});
      break;
    }
    case State::Dragging: {
      if (raw.button != BUTTON_PRIMARY) return;
      const ControlId control = *pressed_control_;
      out.push_back({control, release_event()});
      // The drop target is whatever control is now under the pointer, or none.
      out.push_back({control, DragEnd{hit(layout, x, y), raw.modifiers}});
      last_click_valid_ = false;  // a drag breaks a double-click chain
      break;
    }
  }
  state_ = State::Idle;
  pressed_control_.reset();
  // Must follow the reset to idle: the pointer may have moved to another control during the press.
  set_hover(hit(layout, x, y), raw.time_ms, out);
}

void GestureRecognizer::move(const Layout& layout, const RawEvent& raw,
                             std::vector<ControlInput>& out) {
  if (!finite(raw.x, raw.y)) return;
  switch (state_) {
    case State::Idle: {
      set_hover(hit(layout, raw.x, raw.y), raw.time_ms, out);
      if (hovering_) {
        out.push_back({hover_control_, PointerMove{raw.x, raw.y}});
        dwell_pending_ = true;  // the dwell fires only once the pointer rests
        // Each move restarts the wait, so the dwell time counts from the last one.
        hover_start_ = raw.time_ms;
      }
      break;
    }
    case State::Pressed: {
      const float dx = raw.x - press_x_;
      const float dy = raw.y - press_y_;
      // A distance of exactly the threshold is still a click.
      if (!(std::hypot(dx, dy) > DRAG_THRESHOLD)) break;
      const ControlId control = *pressed_control_;
      // DragStart carries the press point and the first DragMove the whole distance from it, so no
      // movement is lost. Pressed at x = 100 and crossing the threshold at 106, the first dx is 6;
      // a move to 108 then gives 2.
      out.push_back({control, DragStart{raw.modifiers, press_x_, press_y_}});
      out.push_back({control, DragMove{raw.modifiers, dx, dy, raw.x, raw.y}});
      state_ = State::Dragging;
      last_x_ = raw.x;
      last_y_ = raw.y;
      break;
    }
    case State::Dragging: {
      out.push_back({*pressed_control_,
                     DragMove{raw.modifiers, raw.x - last_x_, raw.y - last_y_, raw.x, raw.y}});
      last_x_ = raw.x;
      last_y_ = raw.y;
      break;
    }
    case State::PressedWithoutDragTarget:
      break;
  }
}

void GestureRecognizer::tick(double now, std::vector<ControlInput>& out) {
  if (dwell_due(now)) {
    out.push_back({hover_control_, Dwell{}});
    // Fires once per rest; a later move or hover change arms it again.
    dwell_pending_ = false;
  }
}

// A drag ends without a target or a Release, so the control can tell that nothing was dropped.
void GestureRecognizer::cancel(std::vector<ControlInput>& out) {
  if (state_ == State::Dragging) out.push_back({*pressed_control_, DragEnd{std::nullopt, {}}});
  state_ = State::Idle;
  pressed_control_.reset();
}

void GestureRecognizer::set_hover(std::optional<ControlId> control, double now,
                                  std::vector<ControlInput>& out) {
  const std::optional<ControlId> old = hover();
  // Staying on the same control sends nothing and leaves the dwell timer alone.
  if (old == control) return;
  // The old control hears of the leave before the new one hears of the enter.
  if (old) out.push_back({*old, PointerLeave{}});
  if (control) out.push_back({*control, PointerEnter{}});
  hovering_ = control.has_value();
  if (control) hover_control_ = *control;
  dwell_pending_ = hovering_;
  hover_start_ = now;
}

// Drops the hover and focus of controls that no longer show, so keys and dwells do not reach them.
// No PointerLeave is sent for this.
void GestureRecognizer::set_shown_pages(const Layout& layout, std::span<const uint16_t> pages) {
  shown_pages_.assign(pages.begin(), pages.end());
  // The bounds test comes first, so an id beyond the layout counts as gone and is not used as an
  // index.
  const auto gone = [&](ControlId id) {
    return id.value >= layout.controls.size() || !layout.is_shown(layout.controls[id.value], pages);
  };
  if (hovering_ && gone(hover_control_)) {
    hovering_ = false;
    dwell_pending_ = false;
  }
  if (focused_ && gone(focus_control_)) focused_ = false;
}

}  // namespace weftline_core
