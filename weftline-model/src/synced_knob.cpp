// The synced knob: free value while sync is off, divisions by length while it is on.
#include "weftline_model/synced_knob.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numeric>

#include "weftline_model/message.hpp"
#include "weftline_model/model.hpp"

namespace weftline_model {
namespace {

// Drives one knob over two params, chosen by a third: the free value through an inner ParamKnob,
// or the division when sync is on. The constructor sorts the division indexes by length into
// order_, and the knob's travel then runs over ranks in that order, not over the param's own
// values. rank goes from the model's value to a rank, and division_at goes from a knob position
// back to a value. attach must succeed before the others are used, as it makes sure that order_ is
// not empty and matches the labels.
float unit(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

SyncedKnob::SyncedKnob(uint32_t free, uint32_t division, uint32_t sync, std::vector<float> lengths)
    : knob_(free), rows_{free, division, sync}, lengths_(std::move(lengths)) {
  // Indexes are stored as uint16_t, so at most 65536 can be ordered.
  order_.resize(std::min<std::size_t>(lengths_.size(), UINT16_MAX + std::size_t{1}));
  std::iota(order_.begin(), order_.end(), uint16_t{0});
  // strong_order is a total order even with NaN lengths, which a plain < is not, and the stable
  // sort keeps equal lengths in label order. Lengths {1, 0.5, 2, 4} give order_ {1, 0, 2, 3}.
  std::stable_sort(order_.begin(), order_.end(), [&](uint16_t a, uint16_t b) {
    return std::strong_order(lengths_[a], lengths_[b]) < 0;
  });
}

Status SyncedKnob::attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                          const weftline_core::Layout& layout) {
  for (uint32_t row : rows_) {
    if (const auto spec = spec_of(specs, row); !spec) return spec.status();
  }
  const ParamSpec& spec = specs[division()];
  const std::size_t positions = spec.labels().size();
  if (spec.kind.tag == ParamKind::Tag::Continuous || positions == 0) {
    return error(
        fill("is bound with SyncedKnob over {}, which must be a stepped param with at "
             "least one division, given one length each",
             spec.name));
  }
  // Entries of order_ serve as both length indexes and param values, so the two counts must agree.
  if (positions != lengths_.size()) {
    return error(
        fill("is bound with SyncedKnob over {}, which has {} positions but {} lengths were "
             "given. Give one length per division",
             spec.name, positions, lengths_.size()));
  }
  return knob_.attach(control, specs, layout);
}

bool SyncedKnob::synced(const Model& model) const { return model.value(rows_[2]) >= 0.5f; }

float SyncedKnob::last_rank() const noexcept {
  // At least 1, so a single division does not lead to a division by zero.
  return std::max(1.0f, static_cast<float>(order_.size()) - 1.0f);
}

std::size_t SyncedKnob::rank(const Model& model) const {
  const float value = model.value(division());
  // lround has no meaningful result for NaN, so NaN counts as index 0. An index not found in
  // order_ falls back to rank 0, the shortest division.
  const long index = std::isnan(value) ? 0 : std::lround(value);
  const auto at = std::find(order_.begin(), order_.end(), index);
  return at == order_.end() ? 0 : static_cast<std::size_t>(at - order_.begin());
}

float SyncedKnob::division_at(float position) const {
  const float n = static_cast<float>(order_.size());
  // With four divisions, position 0.5 gives 1.5, which rounds to rank 2.
  const auto r = static_cast<std::size_t>(std::lround((n - 1.0f) * unit(position)));
  return static_cast<float>(order_[std::min(r, order_.size() - 1)]);
}

weftline_core::ControlState SyncedKnob::display(const Model& model) const {
  if (!synced(model)) return knob_.display(model);
  weftline_core::ControlState state;
  state.value = static_cast<float>(rank(model)) / last_rank();
  return state;
}

std::optional<std::string> SyncedKnob::describe(const Model& model) const {
  if (!synced(model)) return std::nullopt;
  const ParamSpec& spec = model.specs()[division()];
  return fill("{}  {}", spec.name, spec.format(model.value(division())));
}

void SyncedKnob::on_event(const weftline_core::ControlEvent& event, Edit& edit) {
  const Model& model = edit.model();
  // A drag stays in the mode it began in, even if sync flips meanwhile.
  const bool drag_event = std::holds_alternative<weftline_core::DragMove>(event) ||
                          std::holds_alternative<weftline_core::DragEnd>(event);
  // Moves and ends follow dragging_, which only a synced DragStart sets; other events follow the
  // current sync value. A drag begun in free mode thus also ends in knob_, which closes the edit
  // it opened.
  if (drag_event ? !dragging_ : !synced(model)) {
    knob_.on_event(event, edit);
    return;
  }
  const uint32_t d = division();
  if (const auto* click = std::get_if<weftline_core::Click>(&event)) {
    if (is_reset(*click)) edit.reset(d);
  } else if (std::get_if<weftline_core::DragStart>(&event)) {
    edit.begin(d);
    drag_position_ = static_cast<float>(rank(model)) / last_rank();
    dragging_ = true;
  } else if (const auto* move = std::get_if<weftline_core::DragMove>(&event)) {
    if (!std::isfinite(move->dy)) return;
    const float factor = move->modifiers.shift ? knob_.fine_factor() : 1.0f;
    drag_position_ = unit(drag_position_ - move->dy / knob_.drag_distance() * factor);
    const float target = division_at(drag_position_);
    // Many small moves fall on the same division, so the param is set only when the target
    // changes.
    if (target != model.value(d)) edit.set(d, target);
  } else if (std::get_if<weftline_core::DragEnd>(&event)) {
    edit.end(d);
    dragging_ = false;
  } else if (const auto* wheel = std::get_if<weftline_core::Wheel>(&event)) {
    if (wheel->dy == 0.0f || !std::isfinite(wheel->dy)) return;
    // One rank per event, whatever the wheel's magnitude. With four divisions, rank 1 plus one
    // step is 2/3, which is rank 2; past either end, division_at clamps.
    const float position = static_cast<float>(rank(model)) / last_rank() +
                           std::copysign(1.0f, wheel->dy) / last_rank();
    edit.begin(d);
    edit.set(d, division_at(position));
    edit.end(d);
  }
}

}  // namespace weftline_model
