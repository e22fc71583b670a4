// Model values, gestures, undo/redo replay and host input.
#include "weftline_model/model.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"

namespace weftline_model {

namespace {

// Bindings are validated against the table when the editor state is built, so a bad index here
// is a defect in the program, not something a user or host can cause: stop loudly.
void require_param(const Model& model, uint32_t param) {
  if (param < model.param_count()) return;
  weftline_core::defect(fill("parameter index {} is outside the table of {} parameters", param,
                             model.param_count()));
}

bool same_bits(float a, float b) noexcept {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace

Model::Model(std::span<const ParamSpec> specs) : gestures_(specs.size()), specs_(specs) {
  values_.reserve(specs.size());
  for (const ParamSpec& spec : specs) values_.push_back(spec.clamp(spec.default_value));
}

float Model::value(uint32_t param) const {
  require_param(*this, param);
  return values_[param];
}

const Gesture& Model::gesture(uint32_t param) const {
  require_param(*this, param);
  return gestures_[param];
}

bool Model::any_gesture_open() const noexcept {
  return std::any_of(gestures_.begin(), gestures_.end(), [](const Gesture& g) { return g.open(); });
}

Edit Model::edit(EditSource source) { return Edit(*this, source); }

bool Model::undo() {
  if (any_gesture_open()) return false;
  const std::optional<Group> group = undo_.take_undo();
  if (!group) return false;
  for (auto it = group->rbegin(); it != group->rend(); ++it) replay(it->param, it->from);
  return true;
}

bool Model::redo() {
  if (any_gesture_open()) return false;
  const std::optional<Group> group = undo_.take_redo();
  if (!group) return false;
  for (const Change& change : *group) replay(change.param, change.to);
  return true;
}

void Model::replay(uint32_t param, float value) {
  Edit edit(*this, EditSource::Replay);
  edit.begin(param);
  edit.set(param, value);
  edit.end(param);
}

void Model::rebase_gesture(uint32_t param) {
  require_param(*this, param);
  Gesture& g = gestures_[param];
  if (g.open()) g.start = values_[param];
}

// ---- Edit ----

void Edit::begin(uint32_t param) {
  require_param(model_, param);
  Gesture& g = model_.gestures_[param];
  if (g.open()) return;
  g.start = model_.values_[param];
  g.state = static_cast<uint8_t>(source_);
  model_.log_.append({ModelEvent::Kind::Begin, source_, param, 0.0f});
}

void Edit::set(uint32_t param, float value) {
  require_param(model_, param);
  const float stored = model_.specs_[param].clamp(value);
  if (same_bits(stored, model_.values_[param])) return;
  model_.values_[param] = stored;
  model_.log_.append({ModelEvent::Kind::Set, source_, param, stored});
}

void Edit::set_normalized(uint32_t param, float position) {
  require_param(model_, param);
  set(param, model_.specs_[param].denormalize(position));
}

float Edit::get_normalized(uint32_t param) const {
  require_param(model_, param);
  return model_.specs_[param].normalize(model_.values_[param]);
}

void Edit::end(uint32_t param) {
  require_param(model_, param);
  Gesture& g = model_.gestures_[param];
  if (!g.open()) return;
  const bool by_user = g.state == static_cast<uint8_t>(EditSource::User);
  g.state = GESTURE_IDLE;
  model_.log_.append({ModelEvent::Kind::End, source_, param, 0.0f});
  const float now = model_.values_[param];
  if (by_user && !same_bits(now, g.start)) model_.undo_.record(Change{param, g.start, now});
}

void Edit::reset(uint32_t param) {
  require_param(model_, param);
  begin(param);
  set(param, model_.specs_[param].default_value);
  end(param);
}

// ---- host input ----

void handle_host(Model& model, const HostInput& input) {
  Edit edit = model.edit(EditSource::Host);
  if (const auto* one = std::get_if<HostValue>(&input)) {
    if (one->param < model.param_count()) edit.set(one->param, one->value);
    return;
  }
  const auto& state = std::get<HostState>(input);
  const std::span<const ParamSpec> specs = model.specs();
  std::vector<float> values;
  values.reserve(specs.size());
  for (const ParamSpec& spec : specs) values.push_back(spec.default_value);
  for (const auto& [param, value] : state.values) {
    if (param < values.size() && std::isfinite(value)) values[param] = value;
  }
  for (uint32_t p = 0; p < values.size(); ++p) edit.set(p, values[p]);
  model.undo_stack().clear_history();
  // A gesture spanning the load must not record the load as part of its change.
  for (uint32_t p = 0; p < values.size(); ++p) model.rebase_gesture(p);
}

}  // namespace weftline_model
