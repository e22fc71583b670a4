// Faders and selectors: bindings whose cap can be pressed, dragged one to one, or jumped to.
#include <algorithm>
#include <cmath>

#include "weftline_model/message.hpp"
#include "weftline_model/model.hpp"
#include "weftline_model/param_binding.hpp"

namespace weftline_model {
namespace {

using weftline_core::ControlKind;
using Tag = weftline_core::ControlKind::Tag;

// Limits a normalized position to 0..1, where 0 is the foot of the control and 1 its top. Both
// bindings below work in this unit: a press is turned into a position by FaderGeometry, a drag
// adds to a stored position, and the ParamSpec turns the result into a value. NaN passes through,
// so the event handlers test for finite input first.
float unit(float x) { return std::clamp(x, 0.0f, 1.0f); }

// A stored value this far from the requested one was limited by the coupling.
constexpr float LIMITED = 1e-6f;

}  // namespace

// ---- FaderGeometry ----

FaderGeometry FaderGeometry::of(const weftline_core::Rect& rect) {
  // A rectangle 20 wide and 100 high gets a cap of 12, the smaller of 12 and 25, which leaves a
  // travel of 88.
  return {rect, std::min(0.6f * rect.w, 0.25f * rect.h), true};
}

// At least 1, since value_at and the drag code divide by it.
float FaderGeometry::travel() const noexcept { return std::max(1.0f, rect.h - cap); }

float FaderGeometry::value_at(float py) const noexcept {
  // Measured to the middle of the cap, so a jump centres the cap on the pointer. With the
  // rectangle at y 0, height 100 and cap 12, y 6 gives 1, y 50 gives 0.5 and y 94 gives 0.
  return unit(1.0f - (py - (rect.y + cap / 2.0f)) / travel());
}

bool FaderGeometry::on_cap(float value, float px, float py) const noexcept {
  // The inverse of value_at, giving the cap's top edge: at 0.5 in the same example the cap covers
  // 44 to 56.
  const float top = rect.y + (1.0f - value) * travel();
  return weftline_core::Rect{rect.x, top, rect.w, cap}.contains(px, py);
}

// ---- ParamFader ----

Status ParamFader::attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                          const weftline_core::Layout&) {
  if (Status kind = control_is("ParamFader", control, ControlKind::of(Tag::Fader)); !kind) {
    return kind;
  }
  // The detent count decides later how the wheel steps; a row that sweep_detents refuses makes the
  // attach fail.
  const auto detents = sweep_detents("ParamFader", specs, rows_[0]);
  if (!detents) return detents.status();
  detents_ = *detents;
  geometry_ = FaderGeometry::of(control.rect);
  return Status::success();
}

weftline_core::ControlState ParamFader::display(const Model& model) const {
  weftline_core::ControlState state;
  state.value = model.specs()[rows_[0]].normalize(model.value(rows_[0]));
  return state;
}

void ParamFader::set_own(Edit& edit, float value) {
  const uint32_t p = rows_[0];
  if (!coupling_) {
    edit.set(p, value);
    return;
  }
  // The coupling may hold the value back before it is stored, and follow runs afterwards, so it
  // sees the value that was really set.
  edit.set(p, coupling_->limit(edit.model(), value));
  coupling_->follow(edit);
}

void ParamFader::change_once(Edit& edit, float value) {
  const uint32_t p = rows_[0];
  if (!coupling_) {
    edit.begin(p);
    edit.set(p, value);
    edit.end(p);
    return;
  }
  // With a coupling the entire change runs in one edit.group, as follow and finish can touch other
  // params. The order matches a drag: open the gesture, start the coupling, set, close the
  // gesture, finish the coupling.
  edit.group([&](Edit& e) {
    e.begin(p);
    coupling_->start(e.model());
    set_own(e, value);
    e.end(p);
    coupling_->finish(e);
  });
}

void ParamFader::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  const uint32_t p = rows_[0];
  const ParamSpec& spec = edit.model().specs()[p];
  if (const auto* press = std::get_if<weftline_core::Press>(&event)) {
    if (press->button != weftline_core::BUTTON_PRIMARY || !geometry_.known) return;
    if (!std::isfinite(press->x) || !std::isfinite(press->y)) return;
    // A press only notes a possible jump; nothing changes until the click, because the press may
    // turn into a drag. On the cap there is no jump, so grabbing it doesn't shift the value.
    jump_pending_ = !geometry_.on_cap(edit.get_normalized(p), press->x, press->y);
    jump_target_ = geometry_.value_at(press->y);
  } else if (const auto* click = std::get_if<weftline_core::Click>(&event)) {
    // Cleared as it is read, so one press gives at most one jump.
    const bool jump = std::exchange(jump_pending_, false);
    if (is_reset(*click)) {
      if (coupling_) {
        // Edit::reset would write the default directly, bypassing the coupling's limit and its
        // followers.
        change_once(edit, spec.default_value);
      } else {
        edit.reset(p);
      }
    } else if (jump) {
      change_once(edit, spec.denormalize(jump_target_));
    }
  } else if (std::get_if<weftline_core::DragStart>(&event)) {
    // The press has become a drag, so a later click must not jump.
    jump_pending_ = false;
    edit.begin(p);
    if (coupling_) coupling_->start(edit.model());
    // The drag keeps its own position instead of reading the value back on each move, so movements
    // too small to change a rounded value still add up.
    drag_position_ = edit.get_normalized(p);
    dragging_ = true;
  } else if (const auto* move = std::get_if<weftline_core::DragMove>(&event)) {
    if (!dragging_ || !std::isfinite(move->dy)) return;
    const float factor = move->modifiers.shift ? fine_factor_ : 1.0f;
    // Screen y grows downwards, so moving up raises the value. With a travel of 88, a dy of -22
    // adds 0.25, or that times fine_factor_ while shift is held.
    drag_position_ = unit(drag_position_ - move->dy / geometry_.travel() * factor);
    const float requested = spec.denormalize(drag_position_);
    set_own(edit, requested);
    // A limited value re-derives the position, so the cap stays under the pointer's limit.
    const float stored = edit.model().value(p);
    if (coupling_ && std::fabs(stored - requested) > LIMITED)
      drag_position_ = spec.normalize(stored);
  } else if (std::get_if<weftline_core::DragEnd>(&event)) {
    // An end without a start is ignored, which keeps the coupling's start and finish paired.
    if (!dragging_) return;
    dragging_ = false;
    if (!coupling_) {
      edit.end(p);
      return;
    }
    edit.group([&](Edit& e) {
      e.end(p);
      coupling_->finish(e);
    });
  } else if (const auto* wheel = std::get_if<weftline_core::Wheel>(&event)) {
    const float d = wheel->dy;
    if (d == 0.0f || !std::isfinite(d)) return;
    // Fewer than two detents means a smooth sweep, where the wheel moves the normalized position
    // in proportion to d.
    if (detents_ < 2) {
      const float factor = wheel->modifiers.shift ? fine_factor_ : 1.0f;
      change_once(edit, spec.denormalize(unit(edit.get_normalized(p) + factor * d * wheel_step_)));
    } else {
      // A stepped param moves by one whole value whatever the size of d: from 3, a d of -0.4 gives
      // 2. Steps past either end are clamped when stored.
      change_once(edit, edit.model().value(p) + std::copysign(1.0f, d));
    }
  }
}

// ---- ParamSelector ----

Status ParamSelector::attach(const weftline_core::Control& control,
                             std::span<const ParamSpec> specs, const weftline_core::Layout&) {
  const Tag tag = control.kind.tag;
  if (tag != Tag::Selector && tag != Tag::Toggle) {
    // The tag is already known not to be Selector, so this call always yields the error.
    return control_is("ParamSelector", control, ControlKind::of(Tag::Selector));
  }
  const auto spec = spec_of(specs, rows_[0]);
  if (!spec) return spec.status();
  if ((*spec)->kind.tag != ParamKind::Tag::Choice) {
    return error(
        fill("uses ParamSelector on param \"{}\", which is not stepped. Make it "
             "ParamSpec::choice(..), or use a fader for a continuous param",
             (*spec)->name));
  }
  const std::size_t labels = (*spec)->kind.labels.size();
  // Only a toggle with a skin is checked, since each position needs its own picture; 3 labels need
  // exactly 3 frames.
  if (tag == Tag::Toggle && control.skin && control.skin->frames.size() != labels) {
    return error(
        fill("is a toggle with skin \"{}\" of {} frames, but param \"{}\" has {} positions. "
             "Give the skin one frame per position, foot first (down, middle, up)",
             control.skin->name, control.skin->frames.size(), (*spec)->name, labels));
  }
  // Capped because the count is kept in 16 bits.
  positions_ = static_cast<uint16_t>(std::min<std::size_t>(labels, UINT16_MAX));
  geometry_ = FaderGeometry::of(control.rect);
  return Status::success();
}

weftline_core::ControlState ParamSelector::display(const Model& model) const {
  weftline_core::ControlState state;
  state.value = model.specs()[rows_[0]].normalize(model.value(rows_[0]));
  state.steps = positions_;
  return state;
}

void ParamSelector::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  const uint32_t p = rows_[0];
  if (const auto* press = std::get_if<weftline_core::Press>(&event)) {
    if (press->button != weftline_core::BUTTON_PRIMARY || !geometry_.known) return;
    if (!std::isfinite(press->y)) return;
    // Unlike on a fader, a press on the cap also counts as a jump.
    jump_pending_ = true;
    jump_target_ = geometry_.value_at(press->y);
  } else if (const auto* click = std::get_if<weftline_core::Click>(&event)) {
    const bool jump = std::exchange(jump_pending_, false);
    // Only the command modifier resets. is_reset isn't used, so the second of two quick clicks
    // picks a position like the first.
    if (click->modifiers.command) {
      edit.reset(p);
    } else if (jump) {
      edit.begin(p);
      // The choice's value is rounded when stored. On a linear param from 0 to 2, a target of 0.7
      // gives 1.4 and selects position 1.
      edit.set_normalized(p, jump_target_);
      edit.end(p);
    }
  } else if (std::get_if<weftline_core::DragStart>(&event)) {
    jump_pending_ = false;
    edit.begin(p);
    drag_position_ = edit.get_normalized(p);
    dragging_ = true;
  } else if (const auto* move = std::get_if<weftline_core::DragMove>(&event)) {
    if (!dragging_ || !std::isfinite(move->dy)) return;
    // The unrounded position accumulates across moves. On a linear range from 0 to 2, moves of 0.1
    // first round back to 0, and the third, at 0.3, reaches position 1; starting each time from
    // the stored value would never leave 0.
    drag_position_ = unit(drag_position_ - move->dy / geometry_.travel());
    edit.set_normalized(p, drag_position_);
  } else if (std::get_if<weftline_core::DragEnd>(&event)) {
    if (!dragging_) return;
    edit.end(p);
    dragging_ = false;
  } else if (const auto* wheel = std::get_if<weftline_core::Wheel>(&event)) {
    const float d = wheel->dy;
    // With fewer than two positions there is nowhere to step, and the division below would be by
    // zero for one.
    if (d == 0.0f || !std::isfinite(d) || positions_ < 2) return;
    edit.begin(p);
    // One position's share of the travel: 5 positions give 0.25, which is one whole value on a
    // linear range from 0 to 4.
    const float step = std::copysign(1.0f, d) / static_cast<float>(positions_ - 1);
    edit.set_normalized(p, unit(edit.get_normalized(p) + step));
    edit.end(p);
  }
}

}  // namespace weftline_model
