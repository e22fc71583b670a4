// Moving editor events across to the engine and out to the host.
#include "weftline_shell/link.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace weftline_shell {

using weftline_bridge::EngineEvent;
using weftline_model::ParamSpec;

// Carries editor changes to the engine and the host, and keeps one open flag per row so that the
// host sees paired gestures. Each delivery handles a pending load or overflow first, then the
// tuning, then the queued events. The flags are sized from the member engine_end_, which is
// declared first and so already holds the moved-in link end.
Link::Link(weftline_bridge::EngineEnd engine_end)
    : engine_end_(std::move(engine_end)), gesture_open_(engine_end_.rows(), 0) {}

void Link::deliver_editor_changes(std::span<const ParamSpec> table, HostOutput* out,
                                  weftline_bridge::Engine* engine) noexcept {
  // Rows beyond the shorter of link and table are skipped, which keeps every index valid in both.
  const std::size_t rows = std::min(engine_end_.rows(), table.size());
  bool resynced = false;
  if (engine_end_.take_loaded()) {
    // The host learns loaded values by rescanning, so nothing goes out for them.
    engine_end_.discard_queued();
    resync(rows, out, engine, false);
    resynced = true;
  }
  if (engine_end_.take_overflowed()) {
    // The queue is emptied before the values are read, so an edit arriving in between stays queued
    // and is applied below. Unlike a load, an overflow sends each value to the host, which may
    // have missed edits.
    engine_end_.discard_queued();
    resync(rows, out, engine, true);
    resynced = true;
  }
  // take_tuning() runs even without an engine and so uses up the notice; a later engine gets the
  // tuning through seed_tuning().
  if (engine_end_.take_tuning() && engine != nullptr) engine->set_tuning(engine_end_.tuning());
  EngineEvent event;
  while (engine_end_.pop(event)) apply(event, rows, out, engine);
  // Runs after the queue is drained, so gestures whose end was still queued have closed normally.
  // The discarded events may have held the other ends.
  if (resynced) close_gestures(out);
}

void Link::resync(std::size_t rows, HostOutput* out, weftline_bridge::Engine* engine,
                  bool to_host) noexcept {
  for (uint32_t r = 0; r < rows; ++r) {
    const float value = engine_end_.editor_value(r);
    engine_end_.set_current(r, value);
    if (engine != nullptr) engine->set_param(r, value);
    if (to_host && out != nullptr) out->value(r, value);
  }
}

void Link::apply(const EngineEvent& event, std::size_t rows, HostOutput* out,
                 weftline_bridge::Engine* engine) noexcept {
  if (const auto* value = std::get_if<weftline_bridge::ParamValue>(&event)) {
    if (value->row >= rows) return;
    engine_end_.set_current(value->row, value->value);
    if (engine != nullptr) engine->set_param(value->row, value->value);
    if (out != nullptr) out->value(value->row, value->value);
  } else if (const auto* begin = std::get_if<weftline_bridge::GestureBegin>(&event)) {
    // A repeated begin is dropped, as is an end without a begin below. An end that arrives after
    // close_gestures() is therefore not sent to the host twice.
    if (begin->row >= rows || gesture_open_[begin->row] != 0) return;
    gesture_open_[begin->row] = 1;
    if (out != nullptr) out->gesture(begin->row, true);
  } else if (const auto* end = std::get_if<weftline_bridge::GestureEnd>(&event)) {
    if (end->row >= rows || gesture_open_[end->row] == 0) return;
    gesture_open_[end->row] = 0;
    if (out != nullptr) out->gesture(end->row, false);
  }
}

void Link::close_gestures(HostOutput* out) noexcept {
  for (uint32_t r = 0; r < gesture_open_.size(); ++r) {
    if (gesture_open_[r] == 0) continue;
    gesture_open_[r] = 0;
    if (out != nullptr) out->gesture(r, false);
  }
}

}  // namespace weftline_shell
