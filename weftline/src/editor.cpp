// The editor state: construction from the product's tables, the engine flush, host input, pages,
// tooltips and level matching.
#include "weftline/editor.hpp"

#include <algorithm>
#include <cmath>

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_bridge::GestureBegin;
using weftline_bridge::GestureEnd;
using weftline_bridge::ParamValue;
using weftline_core::ControlId;
using weftline_core::defect;
using weftline_model::EditSource;
using weftline_model::ModelEvent;

}  // namespace

EditorState::EditorState(const weftline_core::Layout& layout,
                         std::span<const weftline_model::ParamSpec> specs,
                         std::vector<std::unique_ptr<weftline_model::Binding>> bindings,
                         std::unique_ptr<weftline_bridge::EngineLink> link)
    : live_(layout),
      model_(specs),
      controller_(std::move(bindings)),
      controls_of_param_(specs.size()),
      pages_(layout.groups.size(), 0),
      layout_(&layout),
      link_(std::move(link)) {
  if (controller_.size() != layout.controls.size()) defect("one binding per control is required");
  if (layout.groups.size() > UINT16_MAX + std::size_t{1}) defect("page groups fit u16");
  if (layout.controls.size() > UINT16_MAX + std::size_t{1}) defect("controls fit u16");
  for (std::size_t c = 0; c < layout.controls.size(); ++c) {
    const weftline_core::Control& control = layout.controls[c];
    weftline_model::Binding& binding = controller_.binding(ControlId{static_cast<uint16_t>(c)});
    for (uint32_t param : binding.params()) {
      const auto spec = weftline_model::spec_of(specs, param);
      if (!spec) defect(weftline_model::fill("control \"{}\" {}", control.svg_id(), spec.error()));
    }
    const weftline_model::Status attached = binding.attach(control, specs, layout);
    if (!attached)
      defect(weftline_model::fill("control \"{}\" {}", control.svg_id(), attached.error()));
  }
  for (std::size_t c = 0; c < layout.controls.size(); ++c) {
    const ControlId id{static_cast<uint16_t>(c)};
    for (uint32_t param : controller_.binding(id).params()) controls_of_param_[param].push_back(id);
  }
  engine_position_ = model_.log().end();
}

void EditorState::flush_engine() {
  const std::vector<ModelEvent> events = model_.log().read(engine_position_);
  bool sent_value = false;
  for (const ModelEvent& event : events) {
    if (event.source == EditSource::Host) continue;  // the host already knows
    needs_host_flush_ = true;
    switch (event.kind) {
      case ModelEvent::Kind::Set:
        link_->send(ParamValue{event.param, event.value});
        sent_value = true;
        break;
      case ModelEvent::Kind::Begin:
        link_->send(GestureBegin{event.param});
        break;
      case ModelEvent::Kind::End:
        link_->send(GestureEnd{event.param});
        break;
    }
  }
  if (sent_value && !session_.loading) session_.modified = true;
  if (view_position_) {
    const uint64_t positions[] = {engine_position_, *view_position_};
    model_.log().compact(positions);
  } else {
    const uint64_t positions[] = {engine_position_};
    model_.log().compact(positions);
  }
}

void EditorState::handle_host(const weftline_model::HostInput& input) {
  weftline_model::handle_host(model_, input);
  flush_engine();
  if (std::holds_alternative<weftline_model::HostState>(input)) {
    link_->load(model_.values());
    needs_host_flush_ = true;
  }
}

std::size_t EditorState::pump() {
  struct Collect final : weftline_bridge::HostValueSink {
    std::vector<std::pair<uint32_t, float>> values;
    void changed(uint32_t index, float value) override { values.emplace_back(index, value); }
  } collect;
  link_->poll_host(collect);
  for (const auto& [param, value] : collect.values) {
    weftline_model::handle_host(model_, weftline_model::HostValue{param, value});
  }
  flush_engine();
  return collect.values.size();
}

bool EditorState::at_rest(double now_ms) const {
  const uint64_t end = model_.log().end();
  return engine_position_ == end && view_position_ == end && !refresh_all_ && !pages_changed_ &&
         !indications_changed() &&
         !link_->host_values_pending() && (!session_.preset_io || session_.preset_io->idle()) &&
         live_.at_rest(link_->telemetry(), now_ms);
}

bool EditorState::undo() {
  const bool changed = model_.undo();
  flush_engine();
  return changed;
}

void EditorState::set_indication(uint32_t param, const Indication& indication) {
  if (param >= model_.param_count()) return;
  if (indications_.size() < model_.param_count()) indications_.resize(model_.param_count());
  if (indications_[param] == indication) return;
  indications_[param] = indication;
  if (std::find(indicated_.begin(), indicated_.end(), param) == indicated_.end()) {
    indicated_.push_back(param);
  }
}

const Indication& EditorState::indication(uint32_t param) const noexcept {
  static const Indication NONE;
  return param < indications_.size() ? indications_[param] : NONE;
}

bool EditorState::reset_to_default(uint32_t param) {
  if (param >= model_.param_count()) return false;
  const float value = model_.specs()[param].default_value;
  if (model_.value(param) == value) return false;
  edit([&](weftline_model::Edit& e) {
    e.begin(param);
    e.set(param, value);
    e.end(param);
  });
  return true;
}

bool EditorState::redo() {
  const bool changed = model_.redo();
  flush_engine();
  return changed;
}

void EditorState::show_page(uint16_t group, uint16_t page) {
  if (group >= pages_.size()) {
    defect(weftline_model::fill("there is no page group {}", group));
  }
  const weftline_core::PageGroup& g = layout_->groups[group];
  if (page >= g.page_count())
    defect(weftline_model::fill("page group {} has no page {}", g.name, page));
  if (pages_[group] == page) return;
  pages_[group] = page;
  pages_changed_ = true;
}

std::optional<std::string> EditorState::describe(ControlId control) const {
  if (control.value >= layout_->controls.size()) return std::nullopt;
  const weftline_model::Binding& binding = controller_.binding(control);
  if (auto own = binding.describe(model_)) return own;
  if (layout_->controls[control.value].kind.tag == weftline_core::ControlKind::Tag::Preset) {
    return session_.comment;
  }
  const auto params = binding.params();
  if (params.empty()) return std::nullopt;
  const uint32_t param = params.front();
  return weftline_model::fill("{}  {}", model_.specs()[param].name,
                              model_.specs()[param].format(model_.value(param)));
}

bool EditorState::match_level(unsigned source, uint32_t param, float target_db) {
  if (source >= ENGINE_METER_SLOTS) return false;
  const auto [a, b] = live_.engine_peaks[source];
  const float peak = std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
  if (std::isnan(peak) || !(peak > 0.001f) || param >= model_.param_count()) return false;
  const float gain = std::pow(10.0f, target_db / 20.0f) / peak;
  const float value = model_.specs()[param].clamp(gain);
  edit([&](weftline_model::Edit& e) {
    e.begin(param);
    e.set(param, value);
    e.end(param);
  });
  return true;
}

void EditorState::set_meter_source(ControlId control, MeterSource source) {
  MeterEntry* entry = live_.meter(control);
  if (!entry) {
    defect(weftline_model::fill("control {} is not a meter", weftline_core::to_string(control)));
  }
  entry->source = source;
  entry->ballistics = weftline_core::Ballistics{};
}

}  // namespace weftline
