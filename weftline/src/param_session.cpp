// The editor's parameters: edits to the link, host values from it.
#include "weftline/editor/param_session.hpp"

#include <utility>
#include <variant>
#include <vector>

namespace weftline {
namespace {

using weftline_bridge::GestureBegin;
using weftline_bridge::GestureEnd;
using weftline_bridge::ParamValue;
using weftline_model::EditSource;
using weftline_model::ModelEvent;

}  // namespace

// Reading starts at the log's current end, so nothing logged while the model was built is sent.
ParamSession::ParamSession(std::span<const weftline_model::ParamSpec> specs,
                           std::unique_ptr<weftline_bridge::EditorEnd> link)
    : model_(specs), link_(std::move(link)), engine_position_(model_.log().end()) {}

void ParamSession::flush_engine() {
  const std::vector<ModelEvent> events = model_.log().read(engine_position_);
  for (const ModelEvent& event : events) {
    // Such events also leave needs_host_flush_ alone.
    if (event.source == EditSource::Host) continue;  // the host already knows
    needs_host_flush_ = true;
    switch (event.kind) {
      case ModelEvent::Kind::Set:
        link_->send(ParamValue{event.param, event.value});
        values_sent_ = true;
        break;
      case ModelEvent::Kind::Begin:
        link_->send(GestureBegin{event.param});
        break;
      case ModelEvent::Kind::End:
        link_->send(GestureEnd{event.param});
        break;
    }
  }
  // While a view reads the log, its position is passed too, so that compaction takes account of
  // events it has yet to read.
  if (view_position_) {
    const uint64_t positions[] = {engine_position_, *view_position_};
    model_.log().compact(positions);
  } else {
    const uint64_t positions[] = {engine_position_};
    model_.log().compact(positions);
  }
}

void ParamSession::handle_host(const weftline_model::HostInput& input) {
  weftline_model::handle_host(model_, input);
  // Edits still in the log go out before load(), so the complete state is the last thing put on
  // the link.
  flush_engine();
  if (std::holds_alternative<weftline_model::HostState>(input)) {
    link_->load(model_.values());
    needs_host_flush_ = true;
  }
}

std::size_t ParamSession::pump() {
  // Values are collected first and applied once poll_host has returned, so the model and the link
  // are not worked on from inside the callback.
  struct Collect final : weftline_bridge::HostValueSink {
    std::vector<std::pair<uint32_t, float>> values;
    void changed(uint32_t row, float value) override { values.emplace_back(row, value); }
  } collect;
  link_->poll_host(collect);
  for (const auto& [param, value] : collect.values) {
    weftline_model::handle_host(model_, weftline_model::HostValue{param, value});
  }
  flush_engine();
  // Counts the host values received, repeats included, not the edits sent.
  return collect.values.size();
}

bool ParamSession::at_rest() const {
  const uint64_t end = model_.log().end();
  // An empty view_position_ never equals end, so a session without a view does not count as at
  // rest.
  return engine_position_ == end && view_position_ == end && !link_->host_values_pending();
}

}  // namespace weftline
