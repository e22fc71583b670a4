// What the editor sees of the engine: messages towards the audio thread, host changes back.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

namespace weftline_bridge {

class TelemetryReader;
struct KeyTuning;

struct ParamValue {
  uint32_t row;
  float value;
  bool operator==(const ParamValue&) const = default;
};
struct GestureBegin {
  uint32_t row;
  bool operator==(const GestureBegin&) const = default;
};
struct GestureEnd {
  uint32_t row;
  bool operator==(const GestureEnd&) const = default;
};
// Variant order is the message tag: 0 ParamValue, 1 GestureBegin, 2 GestureEnd.
using EngineEvent = std::variant<ParamValue, GestureBegin, GestureEnd>;
static_assert(sizeof(EngineEvent) <= 16);
static_assert(std::is_trivially_copyable_v<EngineEvent>);

// Called once per parameter changed by the host since the previous poll.
class HostValueSink {
 public:
  virtual void changed(uint32_t row, float value) = 0;

 protected:
  ~HostValueSink() = default;
};

// The editor-side interface of the link; main thread only.
class EditorEnd {
 public:
  virtual ~EditorEnd() = default;
  virtual void send(const EngineEvent& event) = 0;
  virtual void poll_host(HostValueSink& sink) = 0;
  // Whether a poll_host now would report anything; a value arriving meanwhile is seen next time.
  virtual bool host_values_pending() const = 0;
  virtual void load(std::span<const float> values) = 0;
  // Hands the audio side a new key tuning (null: the engine's own); the latest one sent wins.
  virtual void send_tuning(const KeyTuning* tuning) = 0;
  virtual TelemetryReader& telemetry() = 0;
};

}  // namespace weftline_bridge
