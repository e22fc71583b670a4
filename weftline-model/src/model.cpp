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
void require_row(const Model& model, uint32_t row) {
  if (row < model.param_count()) return;
  weftline_core::defect(
      fill("parameter index {} is outside the table of {} parameters", row, model.param_count()));
}

// Compares representations, not numbers. A NaN equals the same NaN, so storing it again isn't a
// change, while 0.0 and -0.0 count as different.
bool same_bits(float a, float b) noexcept {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace

Model::Model(std::span<const ParamSpec> specs) : gestures_(specs.size()), specs_(specs) {
  values_.reserve(specs.size());
  // Defaults go through clamp too, so a default outside its range starts at the nearest bound.
  for (const ParamSpec& spec : specs) values_.push_back(spec.clamp(spec.default_value));
}

float Model::value(uint32_t row) const {
  require_row(*this, row);
  return values_[row];
}

const Gesture& Model::gesture(uint32_t row) const {
  require_row(*this, row);
  return gestures_[row];
}

bool Model::any_gesture_open() const noexcept {
  return std::any_of(gestures_.begin(), gestures_.end(), [](const Gesture& g) { return g.open(); });
}

Edit Model::edit(EditSource source) { return Edit(*this, source); }

bool Model::undo() {
  // Tested before take_undo, so a refused undo leaves the stack untouched and can be tried again
  // after the gesture ends.
  if (any_gesture_open()) return false;
  const std::optional<Group> group = undo_.take_undo();
  if (!group) return false;
  // Newest change first, since a group may hold the same param twice. With 0.2 to 0.5 and then 0.5
  // to 0.8, going backwards ends at 0.2; going forwards would end at 0.5.
  for (auto it = group->rbegin(); it != group->rend(); ++it) replay(it->param, it->from);
  return true;
}

bool Model::redo() {
  if (any_gesture_open()) return false;
  const std::optional<Group> group = undo_.take_redo();
  if (!group) return false;
  // Oldest first, the mirror of undo, so the last value written is the group's final one.
  for (const Change& change : *group) replay(change.param, change.to);
  return true;
}

void Model::replay(uint32_t row, float value) {
  // The Replay source matters: end records only gestures opened by the user, so replaying a step
  // doesn't add a new one to the history.
  Edit edit(*this, EditSource::Replay);
  edit.begin(row);
  edit.set(row, value);
  edit.end(row);
}

void Model::rebase_gesture(uint32_t row) {
  require_row(*this, row);
  Gesture& g = gestures_[row];
  // Moves the starting point of an open gesture to the current value; idle rows are left alone.
  if (g.open()) g.start = values_[row];
}

// ---- Edit ----

void Edit::begin(uint32_t row) {
  require_row(model_, row);
  Gesture& g = model_.gestures_[row];
  // A nested begin is ignored: the first caller's source and start value stay, and no second Begin
  // is logged.
  if (g.open()) return;
  g.start = model_.values_[row];
  g.state = static_cast<uint8_t>(source_);
  model_.log_.append({ModelEvent::Kind::Begin, source_, row, 0.0f});
}

void Edit::set(uint32_t row, float value) {
  require_row(model_, row);
  const float stored = model_.specs_[row].clamp(value);
  // Compared after clamping, so pushing further against a bound logs nothing. With a maximum of 1,
  // setting 1.5 and then 2 logs a single change to 1.
  if (same_bits(stored, model_.values_[row])) return;
  model_.values_[row] = stored;
  model_.log_.append({ModelEvent::Kind::Set, source_, row, stored});
}

void Edit::set_normalized(uint32_t row, float position) {
  require_row(model_, row);
  set(row, model_.specs_[row].denormalize(position));
}

float Edit::get_normalized(uint32_t row) const {
  require_row(model_, row);
  return model_.specs_[row].normalize(model_.values_[row]);
}

void Edit::end(uint32_t row) {
  require_row(model_, row);
  Gesture& g = model_.gestures_[row];
  if (!g.open()) return;
  // Read before the state is cleared. What counts is who opened the gesture, not the source of the
  // edit that closes it.
  const bool by_user = g.state == static_cast<uint8_t>(EditSource::User);
  g.state = GESTURE_IDLE;
  model_.log_.append({ModelEvent::Kind::End, source_, row, 0.0f});
  const float now = model_.values_[row];
  // One undo step covers the whole gesture, however many sets it had. A drag that returns to its
  // start value records nothing.
  if (by_user && !same_bits(now, g.start)) model_.undo_.record(Change{row, g.start, now});
}

void Edit::reset(uint32_t row) {
  require_row(model_, row);
  begin(row);
  set(row, model_.specs_[row].default_value);
  end(row);
}

// ---- host input ----

void handle_host(Model& model, const HostInput& input) {
  Edit edit = model.edit(EditSource::Host);
  if (const auto* one = std::get_if<HostValue>(&input)) {
    // Rows from the host may be out of range, so they are dropped here; Edit::set would treat one
    // as a program defect.
    if (one->param < model.param_count()) edit.set(one->param, one->value);
    return;
  }
  const auto& state = std::get<HostState>(input);
  const std::span<const ParamSpec> specs = model.specs();
  std::vector<float> values;
  values.reserve(specs.size());
  // Starting from the defaults means that a param absent from the state is reset instead of
  // keeping its old value.
  for (const ParamSpec& spec : specs) values.push_back(spec.default_value);
  for (const auto& [row, value] : state.values) {
    // Unknown rows and non-finite values are skipped, which leaves the default. If a row occurs
    // twice, the later value wins.
    if (row < values.size() && std::isfinite(value)) values[row] = value;
  }
  for (uint32_t p = 0; p < values.size(); ++p) edit.set(p, values[p]);
  // The recorded steps hold values from before the load, and replaying them would mix the old
  // state into the new one.
  model.undo_stack().clear_history();
  // A gesture spanning the load must not record the load as part of its change.
  for (uint32_t p = 0; p < values.size(); ++p) model.rebase_gesture(p);
}

}  // namespace weftline_model
