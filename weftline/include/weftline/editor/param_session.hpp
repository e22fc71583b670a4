// The editor's parameters and their way to the engine: the model every edit goes through, and the
// editor end of the link that carries each change to the audio thread and brings the host's back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "weftline_bridge/engine_link.hpp"
#include "weftline_model/model.hpp"

namespace weftline {

// Main thread only.
class ParamSession {
 public:
  ParamSession(std::span<const weftline_model::ParamSpec> specs,
               std::unique_ptr<weftline_bridge::EditorEnd> link);

  // Sends every change the host did not make to the link, in order, and keeps the log no longer
  // than its slowest reader needs.
  void flush_engine();
  // Whether a value went to the link since the last take (a gesture alone changes no sound).
  bool take_values_sent() noexcept { return std::exchange(values_sent_, false); }
  // Host input; never sent back, never undoable. A whole state also replaces the link's snapshot.
  void handle_host(const weftline_model::HostInput& input);
  // Absorbs the values the host changed since the last pump; how many were applied.
  std::size_t pump();
  // The engine and the view have read the log to its end and no host value waits.
  bool at_rest() const;

  // A view reads the log from here on; while none is open the log keeps only what the engine
  // flush has not read, and a new view starts from the model's current values.
  void open_view() { view_position_ = model_.log().end(); }
  void close_view() { view_position_.reset(); }
  std::optional<uint64_t>& view_position() noexcept { return view_position_; }
  std::optional<uint64_t> view_position() const noexcept { return view_position_; }

  // Set whenever something went to the link; the shell takes it to ask the host for a flush.
  bool needs_host_flush() const noexcept { return needs_host_flush_; }
  bool take_needs_host_flush() noexcept { return std::exchange(needs_host_flush_, false); }

  const weftline_model::Model& model() const noexcept { return model_; }
  weftline_model::Model& model() noexcept { return model_; }
  // The link is a channel, not part of this session's value: reading it (the telemetry) is allowed
  // from a const session.
  weftline_bridge::EditorEnd& link() const noexcept { return *link_; }

 private:
  weftline_model::Model model_;
  std::unique_ptr<weftline_bridge::EditorEnd> link_;
  uint64_t engine_position_ = 0;
  std::optional<uint64_t> view_position_;
  bool needs_host_flush_ = false;
  bool values_sent_ = false;
};

}  // namespace weftline
