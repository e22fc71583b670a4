// The audio end of the UI-engine link as a shell holds it: brings editor events to the engine and
// the host, tracks open gestures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_model/param.hpp"

namespace weftline_shell {

// What the host hears of the editor's changes, in the plug-in format's own events.
class HostOutput {
 public:
  // audio thread (or main thread while inactive)
  virtual void value(uint32_t row, float value) noexcept = 0;
  virtual void gesture(uint32_t row, bool begin) noexcept = 0;

 protected:
  ~HostOutput() = default;
};

// Lives in the main thread while inactive and in the processor while active; moved, never shared.
class Link {
 public:
  explicit Link(weftline_bridge::EngineEnd engine_end);

  // Everything the editor produced since the last call: a pending load or overflow resynchronises
  // every row from the editor's values, then queued events go to the engine (when given; null
  // means inactive) and to the host's output (null: events are dropped). Gestures still open
  // after a resynchronisation are closed so the host never keeps one open across it.
  // audio thread (or main thread while inactive)
  void deliver_editor_changes(std::span<const weftline_model::ParamSpec> table, HostOutput* out,
                              weftline_bridge::Engine* engine) noexcept;

  float seed(uint32_t row) const noexcept { return engine_end_.seed(row); }
  // A new engine plays the key tuning the editor sent last. Main thread, before processing.
  void seed_tuning(weftline_bridge::Engine& engine) noexcept {
    engine_end_.take_tuning();
    engine.set_tuning(engine_end_.tuning());
  }
  // audio thread
  void publish_host(uint32_t row, float value) noexcept { engine_end_.publish_host(row, value); }
  // audio thread
  void write_telemetry(weftline_bridge::Engine& engine, weftline_bridge::Channels channels,
                       std::size_t count) noexcept {
    engine_end_.telemetry().write_block(engine, channels, count);
  }

  bool gesture_open(uint32_t row) const noexcept {
    return row < gesture_open_.size() && gesture_open_[row] != 0;
  }
  weftline_bridge::EngineEnd& engine_end() noexcept { return engine_end_; }
  const weftline_bridge::EngineEnd& engine_end() const noexcept { return engine_end_; }

 private:
  void resync(std::size_t rows, HostOutput* out, weftline_bridge::Engine* engine,
              bool to_host) noexcept;
  void apply(const weftline_bridge::EngineEvent& event, std::size_t rows, HostOutput* out,
             weftline_bridge::Engine* engine) noexcept;
  void close_gestures(HostOutput* out) noexcept;

  weftline_bridge::EngineEnd engine_end_;
  std::vector<uint8_t> gesture_open_;  // one flag per row
};

}  // namespace weftline_shell
