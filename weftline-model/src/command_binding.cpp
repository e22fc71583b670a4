// Tabs, panel buttons, the program field, preset commands and the level command.
#include "weftline_model/command_binding.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "weftline_model/message.hpp"
#include "weftline_model/model.hpp"

namespace weftline_model {
namespace {

using weftline_core::ControlKind;
using Tag = weftline_core::ControlKind::Tag;

// Appends to the model's request list instead of acting at once. The handlers below use it for
// work that is more than a param change, such as showing a tab, opening a panel or stepping
// through presets, and they leave the model's values alone.
void queue(Edit& edit, Request request) { edit.model().requests().push_back(request); }

RequestControl id_of(weftline_core::ControlId id) { return id.value; }

// Indexed by the numeric value of PresetCommandKind in PresetCommand::describe, so the order here
// must stay that of the enum. A new command needs its text at the matching place.
constexpr std::array<std::string_view, 7> PRESET_COMMAND_TEXTS = {
    "Save preset",
    "Save preset as\u2026",
    "Init: every control to its default",
    "Random: a new sound from scratch",
    "Previous preset",
    "Next preset",
    "Browse presets",
};

// A level in dB as the tooltip writes it: a true minus sign, a plus for gains, a bare 0.
std::string signed_db(float db) {
  // Negative zero also compares equal to zero, so it gets no sign.
  if (db == 0.0f || std::isnan(db)) return "0";
  char digits[32];
  // The magnitude is written without a sign because to_chars would put an ASCII hyphen in front.
  // For example, -6.5 becomes 6.5 here and gets the true minus sign below; 3 becomes +3.
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::fabs(db));
  const std::string magnitude(digits, ec == std::errc() ? end : digits);
  return (db < 0.0f ? "\u2212" : "+") + magnitude;
}

}  // namespace

// ---- TabButton ----

TabButton::TabButton(std::optional<uint32_t> page_switch) : page_switch_(page_switch) {}

std::span<const uint32_t> TabButton::params() const {
  // Without a page switch the tab has no param to report.
  if (!page_switch_) return {};
  // A span of one element that points into this object, not a copy, so it must not outlive the
  // button.
  return {&*page_switch_, 1};
}

Status TabButton::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                         const weftline_core::Layout&) {
  // Only the tag is compared, so a tab of any slot and group is accepted. control_is would also
  // compare those two with the default ones, so it is called only once the tag is known to be
  // wrong, to build the error.
  if (control.kind.tag != Tag::Tab)
    return control_is("TabButton", control, ControlKind::of(Tag::Tab));
  control_ = control.id;
  return Status::success();
}

weftline_core::ControlState TabButton::display(const Model& model) const {
  weftline_core::ControlState state;
  // The page switch is read as on from 0.5 up. A tab without one reports 0.
  state.value = page_switch_ && model.value(*page_switch_) >= 0.5f ? 1.0f : 0.0f;
  state.dimmed = enabled_ ? 0 : 1;
  return state;
}

void TabButton::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  // A tab switches on press, not on release.
  if (enabled_ && std::holds_alternative<weftline_core::Press>(event)) {
    queue(edit, ShowTab{id_of(control_)});
  }
}

// ---- PanelButton ----

Status PanelButton::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                           const weftline_core::Layout&) {
  // Two kinds are allowed, which control_is can't express with its single expected kind, so the
  // error is built here.
  if (control.kind.tag != Tag::Button && control.kind.tag != Tag::Action) {
    return error(
        fill("is a {} but is bound with PanelButton, which opens a panel from a button or "
             "action. Make it button.<name> or action.<name>",
             control.kind.name()));
  }
  control_ = control.id;
  return Status::success();
}

weftline_core::ControlState PanelButton::display(const Model& model) const {
  weftline_core::ControlState state;
  // lit_ is optional: an empty one leaves the button unlit. Otherwise it decides from the model
  // and the rows given to this binding.
  state.value = lit_ && lit_(model, rows_) ? 1.0f : 0.0f;
  state.dimmed = enabled_ ? 0 : 1;
  return state;
}

void PanelButton::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  // A panel opens on the completed click, unlike a tab, which reacts to the press.
  if (enabled_ && std::holds_alternative<weftline_core::Click>(event)) {
    queue(edit, OpenPanel{id_of(control_)});
  }
}

// ---- PresetButton ----

Status PresetButton::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                            const weftline_core::Layout&) {
  if (Status kind = control_is("PresetButton", control, ControlKind::of(Tag::Preset)); !kind) {
    return kind;
  }
  control_ = control.id;
  // The rectangle is kept because on_event needs it to tell which part of the field was pressed.
  rect_ = control.rect;
  return Status::success();
}

void PresetButton::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  if (!enabled_) return;
  if (const auto* press = std::get_if<weftline_core::Press>(&event)) {
    // Each end of the field is a step zone, a quarter of the width but at most 16. A field 40 wide
    // has zones of 10 and a middle of 20; one 200 wide has zones of 16, the right one starting at
    // 184.
    const float edge = std::min(0.25f * rect_.w, 16.0f);
    // The zone is taken from the press and kept for the click that follows: -1 steps back, 1 steps
    // forward, 0 browses. Each new press overwrites it.
    zone_ = press->x < rect_.x + edge ? -1 : press->x >= rect_.x + rect_.w - edge ? 1 : 0;
  } else if (std::holds_alternative<weftline_core::Click>(event)) {
    if (zone_ != 0) {
      queue(edit, StepPreset{zone_ > 0});
    } else {
      queue(edit, Browse{id_of(control_)});
    }
    // Back to the middle, so a click that arrives without its own press browses instead of
    // repeating an old step.
    zone_ = 0;
  }
}

// ---- PresetCommand ----

Status PresetCommand::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                             const weftline_core::Layout&) {
  if (Status kind = control_is("PresetCommand", control, ControlKind::of(Tag::Action)); !kind) {
    return kind;
  }
  control_ = control.id;
  return Status::success();
}

std::optional<std::string> PresetCommand::describe(const Model&) const {
  // The cast is used as an index without a range check, so each command must have an entry in the
  // table.
  return std::string(PRESET_COMMAND_TEXTS[static_cast<std::size_t>(command_)]);
}

void PresetCommand::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  if (!enabled_ || !std::holds_alternative<weftline_core::Click>(event)) return;
  switch (command_) {
    case PresetCommandKind::Save:
      return queue(edit, SavePreset{});
    case PresetCommandKind::SaveAs:
      return queue(edit, SaveAs{});
    case PresetCommandKind::Init:
      return queue(edit, InitPreset{});
    case PresetCommandKind::Random:
      return queue(edit, RandomPreset{});
    case PresetCommandKind::Previous:
      // The flag means forward, as in PresetButton, where it is true for the right-hand zone.
      return queue(edit, StepPreset{false});
    case PresetCommandKind::Next:
      return queue(edit, StepPreset{true});
    case PresetCommandKind::Browse:
      // Browse carries the control's id, unlike the other preset commands, which need no control.
      return queue(edit, Browse{id_of(control_)});
  }
}

// ---- LevelCommand ----

Status LevelCommand::attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                            const weftline_core::Layout&) {
  if (Status kind = control_is("LevelCommand", control, ControlKind::of(Tag::Action)); !kind) {
    return kind;
  }
  // Checked before the table is indexed below; a bad row becomes an error at attach, not a defect
  // at the first click.
  if (row_ >= specs.size()) {
    return error(
        fill("sets param {}, which isn't in the table. Give LevelCommand a param of this "
             "plugin's",
             row_));
  }
  const ParamSpec& spec = specs[row_];
  // A range that reaches below 0 is refused, which keeps out params held in dB, such as one from
  // -60 to 0. Toggles and choices are refused by their kind.
  if (spec.kind.tag != ParamKind::Tag::Continuous || spec.min < 0.0f) {
    return error(
        fill("sets {}, which isn't a linear gain (continuous, from 0 up). Give LevelCommand "
             "a gain param",
             spec.name));
  }
  control_ = control.id;
  return Status::success();
}

std::optional<std::string> LevelCommand::describe(const Model&) const {
  return fill("{} so the loudest of the last few seconds peaks at {} dB", label_.value_or("Level"),
              signed_db(target_db_));
}

void LevelCommand::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  if (enabled_ && std::holds_alternative<weftline_core::Click>(event)) {
    // The gain isn't computed or set here; the request carries the row, the target and the meter
    // slot needed for that.
    queue(edit, MatchLevel{row_, target_db_, meter_slot_});
  }
}

}  // namespace weftline_model
