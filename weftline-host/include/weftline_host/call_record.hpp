// A recorded list of host calls on one instance, read from text and replayed through Plugin, so
// that what a hostile host once did can be done again in a test.
//
// One call a line; numbers in decimal; events and transports as lower-case hex of the raw CLAP
// structs:
//   activate RATE MIN_FRAMES MAX_FRAMES | start | stop | reset | deactivate
//   process STEADY FRAMES TRANSPORT N EV1 ... EVN   (TRANSPORT: hex of a clap_event_transport, or -)
//   flush N EV1 ... EVN | values | save | load FAIL_AT HEX   (FAIL_AT -1: the stream never fails)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host {

struct RecordedCall {
  enum class Kind { Activate, Start, Stop, Reset, Deactivate, Process, Flush, Values, Save, Load };
  Kind kind = Kind::Values;
  std::size_t line = 0;  // 1-based, for messages
  double rate = 0.0;
  uint32_t min_frames = 0, max_frames = 0;
  int64_t steady_time = 0;
  uint32_t frames = 0;
  std::optional<clap_event_transport_t> transport;
  std::vector<AnyEvent> events;
  int64_t fail_at = -1;
  std::vector<uint8_t> bytes;  // a load's chunk
};

// The calls of a record, or the line and reason of the first line that cannot be read.
weftline_model::Result<std::vector<RecordedCall>> parse_call_record(std::string_view text);

// One call as a line of the record (without the line break); parse_call_record reads it back.
std::string format_call(const RecordedCall& call);

// Replays `calls` in order on `plugin`, with a stereo output as large as the largest process call.
// `after_process` sees each process call's output (its first `call.frames` frames).
void replay(Plugin& plugin, const std::vector<RecordedCall>& calls,
            const std::function<void(const RecordedCall& call, const AudioOut& out)>& after_process);

}  // namespace weftline_host
