// The lock-free link between the editor (main thread) and the audio side: an event queue towards
// the audio thread, host values with change bits back, and whole-snapshot loads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "weftline_bridge/engine_link.hpp"
#include "weftline_bridge/key_tuning.hpp"
#include "weftline_bridge/telemetry.hpp"

namespace weftline_bridge {

// The size of the queue from the editor to the audio thread.
inline constexpr std::size_t LINK_CAPACITY = 1024;

struct LinkBlock;  // shared by both ends; every field is atomic

// The editor end; main thread only.
class LinkEditorEnd final : public EditorEnd {
 public:
  LinkEditorEnd(std::shared_ptr<LinkBlock> block, TelemetryReader reader);

  // A ParamValue reaches the editor values before it is queued, so a resynchronisation that
  // discards the queue still sees it. A full queue drops the event and marks the link overflowed.
  void send(const EngineEvent& event) override;
  // Rows changed by the host since the previous poll, ascending, each once with its latest value.
  void poll_host(HostValueSink& sink) override;
  bool host_values_pending() const override;
  // Replaces the first min(count, rows) editor values; the audio side adopts them as a whole.
  void load(std::span<const float> values) override;
  // Fills the slot this end owns and swaps it in as the newest: no lock, no allocation.
  void send_tuning(const KeyTuning* tuning) override;
  TelemetryReader& telemetry() override { return reader_; }

  std::size_t rows() const noexcept;
  uint64_t dropped_events() const noexcept;

 private:
  std::shared_ptr<LinkBlock> block_;
  TelemetryReader reader_;
  uint8_t tuning_slot_ = 0;  // the tuning slot this end writes next
};

// The audio end: queue consumer, host-value publisher and telemetry tap. Used by whichever thread
// holds it (the audio thread while active, the main thread while inactive); never allocates after
// construction.
class EngineEnd {
 public:
  EngineEnd(std::shared_ptr<LinkBlock> block, std::span<const float> defaults, TelemetryTap tap);

  std::size_t rows() const noexcept { return current_.size(); }

  // Starting value of a row for a new engine: the editor's snapshot while a load is pending,
  // otherwise the last value this end applied or published. Leaves the load pending.
  float seed(uint32_t row) const noexcept;
  // A value that came from the host: becomes current and is reported to the editor's next poll.
  // audio thread
  void publish_host(uint32_t row, float value) noexcept;

  float current(uint32_t row) const noexcept { return current_[row]; }
  std::span<const float> current_values() const noexcept { return current_; }
  // audio thread
  void set_current(uint32_t row, float value) noexcept { current_[row] = value; }
  // The editor's value of a row (what a resynchronisation adopts). audio thread
  float editor_value(uint32_t row) const noexcept;

  // Read-and-clear of the editor's marks. audio thread
  bool take_loaded() noexcept;
  bool take_overflowed() noexcept;
  // Next queued editor event; false when the queue is empty. audio thread
  bool pop(EngineEvent& event) noexcept;
  // Drops everything queued. audio thread
  void discard_queued() noexcept;
  // Takes the newest tuning the editor sent, if one came since the last take. audio thread
  bool take_tuning() noexcept;
  // The tuning taken last (it stays put until the next take); null: the engine's own.
  const KeyTuning* tuning() const noexcept;

  TelemetryTap& telemetry() noexcept { return tap_; }

 private:
  std::shared_ptr<LinkBlock> block_;
  std::vector<float> current_;
  TelemetryTap tap_;
  uint8_t tuning_slot_ = 2;  // the tuning slot this end reads
};

struct Bridge {
  LinkEditorEnd editor;
  EngineEnd engine;
};

// Both ends over one shared block: editor and host values start at `defaults`, the queue holds
// exactly `capacity` events, the telemetry carries frames of `frame_words` words.
Bridge bridge_with_frame(std::span<const float> defaults, std::size_t capacity,
                         uint32_t frame_words);

}  // namespace weftline_bridge
