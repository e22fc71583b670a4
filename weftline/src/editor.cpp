// The editor state: construction from the product's tables, the engine flush, host input, pages,
// tooltips and level matching.
#include "weftline/editor.hpp"

#include <algorithm>
#include <cmath>

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_core::ControlId;
using weftline_core::defect;

}  // namespace

// Checks the product's tables against each other before use and reports a mismatch through
// defect(). The layout must outlive this object, which keeps its address.
EditorState::EditorState(const weftline_core::Layout& layout,
                         std::span<const weftline_model::ParamSpec> specs,
                         std::vector<std::unique_ptr<weftline_model::Binding>> bindings,
                         std::unique_ptr<weftline_bridge::EditorEnd> link)
    : live_(layout),
      params_(specs, std::move(link)),
      host_ui_(static_cast<uint32_t>(specs.size())),
      controller_(std::move(bindings)),
      controls_of_param_(specs.size()),
      pages_(layout.groups.size(), 0),
      layout_(&layout) {
  // Controls and bindings are paired by position: one ControlId indexes both, here and in the
  // methods that follow.
  if (controller_.size() != layout.controls.size()) defect("one binding per control is required");
  if (layout.groups.size() > UINT16_MAX + std::size_t{1}) defect("page groups fit u16");
  // Ids are 16-bit and start at 0, so 65536 controls still fit, as 0 to 65535; hence the + 1.
  if (layout.controls.size() > UINT16_MAX + std::size_t{1}) defect("controls fit u16");
  for (std::size_t c = 0; c < layout.controls.size(); ++c) {
    const weftline_core::Control& control = layout.controls[c];
    weftline_model::Binding& binding = controller_.binding(ControlId{static_cast<uint16_t>(c)});
    // Each parameter is checked here because the loop that fills controls_of_param_ uses it as an
    // index without a further test.
    for (uint32_t param : binding.params()) {
      const auto spec = weftline_model::spec_of(specs, param);
      if (!spec) defect(weftline_model::fill("control \"{}\" {}", control.svg_id(), spec.error()));
    }
    const weftline_model::Status attached = binding.attach(control, specs, layout);
    if (!attached)
      defect(weftline_model::fill("control \"{}\" {}", control.svg_id(), attached.error()));
  }
  // Builds the reverse table from a parameter to its controls, in rising control order. A control
  // bound to two parameters is listed under both.
  for (std::size_t c = 0; c < layout.controls.size(); ++c) {
    const ControlId id{static_cast<uint16_t>(c)};
    for (uint32_t param : controller_.binding(id).params()) controls_of_param_[param].push_back(id);
  }
}

// Like handle_host() and pump(), this ends with note_values_sent(), so each way of moving values
// through params_ is followed by that step.
void EditorState::flush_engine() {
  params_.flush_engine();
  note_values_sent();
}

void EditorState::handle_host(const weftline_model::HostInput& input) {
  params_.handle_host(input);
  note_values_sent();
}

std::size_t EditorState::pump() {
  const std::size_t applied = params_.pump();
  note_values_sent();
  return applied;
}

// True only when nothing is waiting: parameters, a full refresh, a page change, host indications,
// preset work and live values. A missing preset_io counts as idle. A new kind of pending work has
// to be added here, or the editor will report rest while it waits.
bool EditorState::at_rest(double now_ms) const {
  return params_.at_rest() && !session_.refresh_all && !pages_changed_ &&
         !host_ui_.indications_changed() && (!session_.preset_io || session_.preset_io->idle()) &&
         live_.at_rest(params_.link().telemetry(), now_ms);
}

// The flush runs even when there was nothing to undo; the result tells whether the model changed.
bool EditorState::undo() {
  const bool changed = model().undo();
  flush_engine();
  return changed;
}

bool EditorState::reset_to_default(uint32_t param) {
  if (param >= model().param_count()) return false;
  const float value = model().specs()[param].default_value;
  // A value already at its default returns before an edit is opened.
  if (model().value(param) == value) return false;
  edit([&](weftline_model::Edit& e) {
    e.begin(param);
    e.set(param, value);
    e.end(param);
  });
  return true;
}

bool EditorState::redo() {
  const bool changed = model().redo();
  flush_engine();
  return changed;
}

// A group or page out of range is a defect here and not a refusal, so callers with outside input
// check first, as show_tab() and restore_ui_state() do.
void EditorState::show_page(uint16_t group, uint16_t page) {
  if (group >= pages_.size()) {
    defect(weftline_model::fill("there is no page group {}", group));
  }
  const weftline_core::PageGroup& g = layout_->groups[group];
  if (page >= g.page_count())
    defect(weftline_model::fill("page group {} has no page {}", g.name, page));
  // Choosing the page already shown leaves pages_changed_ alone; a real change sets it, which
  // keeps at_rest() false while it stands.
  if (pages_[group] == page) return;
  pages_[group] = page;
  pages_changed_ = true;
}

// The binding's own text comes first, then the comment and tuning for a preset control, then the
// first parameter's name and value. A control with several parameters and no text of its own shows
// just the first.
std::optional<std::string> EditorState::describe(ControlId control) const {
  if (control.value >= layout_->controls.size()) return std::nullopt;
  const weftline_model::Binding& binding = controller_.binding(control);
  if (auto own = binding.describe(model())) return own;
  if (layout_->controls[control.value].kind.tag == weftline_core::ControlKind::Tag::Preset) {
    if (!tuning()) return session_.comment;
    const std::string tuned = weftline_model::fill("Tuning: {}", tuning()->description);
    // With both present the tuning goes on a second line under the comment; with only one, that
    // one stands alone.
    return session_.comment ? *session_.comment + "\n" + tuned : tuned;
  }
  const auto params = binding.params();
  if (params.empty()) return std::nullopt;
  const uint32_t param = params.front();
  return weftline_model::fill("{}  {}", model().specs()[param].name,
                              model().specs()[param].format(model().value(param)));
}

// Sets a linear gain parameter so that the measured peak would land on target_db. For a target of
// 0 dB and a peak of 0.5 the gain is 1 / 0.5 = 2.
bool EditorState::match_level(unsigned source, uint32_t param, float target_db) {
  const std::optional<float> peak = live_.engine_peak(source);
  // The negated comparison also turns away NaN. Near silence is refused because dividing by a tiny
  // peak would ask for an enormous gain.
  if (!peak || !(*peak > 0.001f) || param >= model().param_count()) return false;
  const float gain = std::pow(10.0f, target_db / 20.0f) / *peak;
  // A gain outside the parameter's range is held at its limit, and the call still returns true.
  const float value = model().specs()[param].clamp(gain);
  edit([&](weftline_model::Edit& e) {
    e.begin(param);
    e.set(param, value);
    e.end(param);
  });
  return true;
}

}  // namespace weftline
