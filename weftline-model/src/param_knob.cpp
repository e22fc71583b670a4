// Knobs and two-way toggles: the bindings that need no cap geometry.
#include <algorithm>
#include <cmath>

#include "weftline_model/message.hpp"
#include "weftline_model/model.hpp"
#include "weftline_model/param_binding.hpp"

namespace weftline_model {
namespace {

using weftline_core::ControlKind;
using Tag = weftline_core::ControlKind::Tag;

// Binds a knob and a two-way toggle to params. attach checks the control and the param's spec and
// returns an error instead of binding a mismatch; display then turns the model's value into a
// normalized control state, and on_event turns input into edits. display indexes the specs by row
// without a check, so attach must have succeeded against the same specs first. For knobs, attach
// also stores the detent count that display and the wheel depend on, and a drag keeps its position
// here from one event to the next.
float unit(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

// Gives 0 for a continuous param and the label count for a choice, so five labels make five
// detents. A toggle falls through to the error, which names the caller's binding.
Result<uint16_t> sweep_detents(std::string_view binding, std::span<const ParamSpec> specs,
                               uint32_t row) {
  const auto spec = spec_of(specs, row);
  if (!spec) return Error{spec.error()};
  switch ((*spec)->kind.tag) {
    case ParamKind::Tag::Continuous:
      return uint16_t{0};
    case ParamKind::Tag::Choice:
      // The count is 16 bits wide, so a longer list is capped at 65535 instead of wrapping.
      return static_cast<uint16_t>(std::min<std::size_t>((*spec)->kind.labels.size(), UINT16_MAX));
    case ParamKind::Tag::Toggle:
      break;
  }
  return error(
      fill("uses {} on param \"{}\", which is discrete ({}). {} needs a continuous param; "
           "use a selector, toggle or radio control for discrete ones",
           binding, (*spec)->name, "a toggle", binding));
}

// ---- ParamKnob ----

Status ParamKnob::attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                         const weftline_core::Layout&) {
  if (Status kind = control_is("ParamKnob", control, ControlKind::of(Tag::Knob)); !kind)
    return kind;
  const auto detents = sweep_detents("ParamKnob", specs, row());
  if (!detents) return detents.status();
  // Stored only after both checks pass, so a failed attach leaves the earlier count in place.
  detents_ = *detents;
  return Status::success();
}

weftline_core::ControlState ParamKnob::display(const Model& model) const {
  const ParamSpec& spec = model.specs()[row()];
  weftline_core::ControlState state;
  state.value = spec.normalize(model.value(row()));
  // Detents take precedence: a bipolar taper moves the origin to the centre only when there are
  // none.
  if (detents_ > 0) {
    state.steps = detents_;
  } else if (spec.taper.tag == Taper::Tag::Bipolar) {
    state.origin = 0.5f;
  }
  return state;
}

void ParamKnob::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  const uint32_t p = row();
  if (const auto* click = std::get_if<weftline_core::Click>(&event)) {
    if (is_reset(*click)) edit.reset(p);
  } else if (std::get_if<weftline_core::DragStart>(&event)) {
    edit.begin(p);
    // The position is held apart from the param, so small moves still add up if the stored value
    // is rounded to a step.
    drag_position_ = edit.get_normalized(p);
    dragging_ = true;
  } else if (const auto* move = std::get_if<weftline_core::DragMove>(&event)) {
    // Moves without a DragStart are dropped. So is a non-finite dy, since a NaN would pass through
    // the clamp and stay in drag_position_.
    if (!dragging_ || !std::isfinite(move->dy)) return;
    const float factor = move->modifiers.shift ? fine_factor_ : 1.0f;
    // A negative dy raises the value: with a drag_distance_ of 200, dy = -20 adds 0.1. Clamping
    // the running position means that overshoot is forgotten and a reversal acts at once.
    drag_position_ = unit(drag_position_ - move->dy / drag_distance_ * factor);
    edit.set_normalized(p, drag_position_);
  } else if (std::get_if<weftline_core::DragEnd>(&event)) {
    if (!dragging_) return;
    edit.end(p);
    dragging_ = false;
  } else if (const auto* wheel = std::get_if<weftline_core::Wheel>(&event)) {
    const float d = wheel->dy;
    if (d == 0.0f || !std::isfinite(d)) return;
    edit.begin(p);
    // Fewer than two detents leave no step to take, so the wheel moves by a fraction of the range.
    if (detents_ < 2) {
      const float factor = wheel->modifiers.shift ? fine_factor_ : 1.0f;
      edit.set_normalized(p, unit(edit.get_normalized(p) + factor * d * wheel_step_));
    } else {
      // One step per event, whatever the wheel's magnitude.
      edit.set(p, edit.model().value(p) + std::copysign(1.0f, d));
    }
    edit.end(p);
  }
}

// ---- ParamToggle ----

Status ParamToggle::attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                           const weftline_core::Layout&) {
  const Tag tag = control.kind.tag;
  if (tag != Tag::Toggle && tag != Tag::Button) {
    return error(
        fill("is a {} but is bound with ParamToggle, which drives toggles and buttons. Use "
             "the {}'s own binding",
             control.kind.name(), control.kind.name()));
  }
  // A control without a skin skips this check; one with a three-frame skin is refused.
  if (control.skin && control.skin->frames.size() != 2) {
    const std::size_t frames = control.skin->frames.size();
    return error(
        fill("has skin \"{}\" of {} frames, a {}-way switch, but is bound with ParamToggle, "
             "which flips between two. Bind it with ParamSelector to a stepped param",
             control.skin->name, frames, frames));
  }
  const auto spec = spec_of(specs, rows_[0]);
  if (!spec) return spec.status();
  if ((*spec)->kind.tag != ParamKind::Tag::Toggle) {
    return error(
        fill("uses ParamToggle on param \"{}\", which is not a toggle. Make it "
             "ParamSpec::toggle(..)",
             (*spec)->name));
  }
  return Status::success();
}

weftline_core::ControlState ParamToggle::display(const Model& model) const {
  weftline_core::ControlState state;
  state.value = model.specs()[rows_[0]].normalize(model.value(rows_[0]));
  state.steps = 2;
  return state;
}

void ParamToggle::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  if (!std::holds_alternative<weftline_core::Click>(event)) return;
  const uint32_t p = rows_[0];
  edit.begin(p);
  // Rounding first makes the flip land on exactly 0 or 1: 0 gives 1, 1 gives 0, and 0.3 gives 1.
  edit.set_normalized(p, 1.0f - std::round(edit.get_normalized(p)));
  edit.end(p);
}

}  // namespace weftline_model
