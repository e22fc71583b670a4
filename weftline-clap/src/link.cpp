// Moving editor events across to the engine and out to the host as CLAP events.
#include "weftline_clap/link.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace weftline_clap {

namespace {

using weftline_bridge::EngineEvent;
using weftline_model::ParamSpec;

// Carries what the editor has queued to the engine and, as CLAP events, to the host.
// deliver_editor_changes is the way in: after a load or an overflow it drops the queue and has
// resync read the editor's present values row by row, then sends whatever is queued afterwards
// through apply. apply and close_gestures share gesture_open_, which keeps begin and end paired
// per row. Engine and output may each be null; that side is then skipped while the link's own
// values are still kept up to date.
void push_value(const clap_output_events_t* out, clap_id id, float value) noexcept {
  if (out == nullptr || out->try_push == nullptr) return;
  clap_event_param_value_t event{};
  event.header.size = sizeof(clap_event_param_value_t);
  event.header.time = 0;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.header.flags = 0;
  event.param_id = id;
  event.cookie = nullptr;
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = static_cast<double>(value);
  // A refused event is lost; the host resynchronises from get_value on its own schedule.
  (void)out->try_push(out, &event.header);
}

// Gesture events carry no value; they bracket the value events so that the host can tell where one
// movement of a control starts and stops. An output without try_push drops them.
void push_gesture(const clap_output_events_t* out, uint16_t type, clap_id id) noexcept {
  if (out == nullptr || out->try_push == nullptr) return;
  clap_event_param_gesture_t event{};
  event.header.size = sizeof(clap_event_param_gesture_t);
  event.header.time = 0;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = type;
  event.header.flags = 0;
  event.param_id = id;
  (void)out->try_push(out, &event.header);
}

// Rows without a CLAP id cannot be addressed by the host; they still reach the engine.
std::optional<clap_id> host_id(std::span<const ParamSpec> table, uint32_t row) noexcept {
  // A row beyond the table is treated like a row without an id, so callers need a single test
  // before pushing.
  if (row >= table.size()) return std::nullopt;
  return table[row].id();
}

}  // namespace

// The row count is asked of the member, because the parameter has been moved from by then. Every
// gesture starts closed.
Link::Link(weftline_bridge::EngineEnd engine_end)
    : engine_end_(std::move(engine_end)), gesture_open_(engine_end_.rows(), 0) {}

void Link::deliver_editor_changes(std::span<const ParamSpec> table, const clap_output_events_t* out,
                      weftline_bridge::Engine* engine) noexcept {
  bool resynced = false;
  if (engine_end_.take_loaded()) {
    // The host learns loaded values by rescanning, so nothing goes out for them.
    engine_end_.discard_queued();
    resync(table, out, engine, false);
    resynced = true;
  }
  // Events were lost, so the remaining queue cannot be relied on to end at the right values.
  // Unlike after a load, the host has no rescan coming and gets each addressable row as a value
  // event.
  if (engine_end_.take_overflowed()) {
    engine_end_.discard_queued();
    resync(table, out, engine, true);
    resynced = true;
  }
  if (engine_end_.take_tuning() && engine != nullptr) engine->set_tuning(engine_end_.tuning());
  EngineEvent event;
  while (engine_end_.pop(event)) apply(event, table, out, engine);
  // The discarded queue may have held a gesture's end, which would leave the host with a control
  // held down for good. Running after the pop loop lets ends that did arrive close their gestures
  // first, so none is sent twice.
  if (resynced) close_gestures(table, out);
}

void Link::resync(std::span<const ParamSpec> table, const clap_output_events_t* out,
                  weftline_bridge::Engine* engine, bool to_host) noexcept {
  // The two sizes can differ, so the smaller one bounds the loop and neither side is indexed past
  // its end.
  const auto rows = static_cast<uint32_t>(std::min(engine_end_.rows(), table.size()));
  for (uint32_t r = 0; r < rows; ++r) {
    const float value = engine_end_.editor_value(r);
    engine_end_.set_current(r, value);
    if (engine != nullptr) engine->set_param(r, value);
    if (to_host) {
      if (const auto id = host_id(table, r)) push_value(out, *id, value);
    }
  }
}

void Link::apply(const EngineEvent& event, std::span<const ParamSpec> table,
                 const clap_output_events_t* out, weftline_bridge::Engine* engine) noexcept {
  const std::size_t rows = std::min(engine_end_.rows(), table.size());
  if (const auto* value = std::get_if<weftline_bridge::ParamValue>(&event)) {
    if (value->row >= rows) return;
    // The link's current value is set before engine and host are served, and also when neither is
    // there to receive it.
    engine_end_.set_current(value->row, value->value);
    if (engine != nullptr) engine->set_param(value->row, value->value);
    if (const auto id = host_id(table, value->row)) push_value(out, *id, value->value);
  } else if (const auto* begin = std::get_if<weftline_bridge::GestureBegin>(&event)) {
    // A repeated begin is dropped here and an unmatched end below, so begin, begin, end, end on
    // one row reaches the host as one begin and one end. The row test comes first because it
    // guards the index into gesture_open_.
    if (begin->row >= rows || gesture_open_[begin->row] != 0) return;
    gesture_open_[begin->row] = 1;
    if (const auto id = host_id(table, begin->row))
      push_gesture(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, *id);
  } else if (const auto* end = std::get_if<weftline_bridge::GestureEnd>(&event)) {
    if (end->row >= rows || gesture_open_[end->row] == 0) return;
    gesture_open_[end->row] = 0;
    if (const auto id = host_id(table, end->row))
      push_gesture(out, CLAP_EVENT_PARAM_GESTURE_END, *id);
  }
}

void Link::close_gestures(std::span<const ParamSpec> table,
                          const clap_output_events_t* out) noexcept {
  for (uint32_t r = 0; r < gesture_open_.size(); ++r) {
    if (gesture_open_[r] == 0) continue;
    // Cleared even for a row without a CLAP id, so its next begin is not taken for a repeat.
    gesture_open_[r] = 0;
    if (const auto id = host_id(table, r)) push_gesture(out, CLAP_EVENT_PARAM_GESTURE_END, *id);
  }
}

}  // namespace weftline_clap
