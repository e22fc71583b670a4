// Event lists a host hands to process and flush, and the capture of what the plug-in sends back.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "weftline_clap/abi.hpp"

namespace weftline_host {

// One event of any type, stored by value (the largest CLAP event fits).
struct AnyEvent {
  alignas(8) unsigned char bytes[sizeof(clap_event_transport_t)] = {};

  const clap_event_header_t& header() const { return *reinterpret_cast<const clap_event_header_t*>(bytes); }
  clap_event_header_t& header() { return *reinterpret_cast<clap_event_header_t*>(bytes); }
  template <typename T>
  const T& as() const { return *reinterpret_cast<const T*>(bytes); }

  static AnyEvent from(const clap_event_header_t* event);
};

// A MIDI channel message as a DAW hands it to a plug-in: note on and off as note events (a note on
// of velocity 0 is a note off), the other channel messages as MIDI events; none for system
// messages and empty input. The time is 0.
std::optional<AnyEvent> channel_message(std::span<const uint8_t> bytes) noexcept;

// One block's input events for a real-time thread: room for `capacity` events is made at
// construction and nothing allocates after. Events are handed over in the order pushed.
class BlockEvents {
 public:
  explicit BlockEvents(std::size_t capacity);
  BlockEvents(const BlockEvents&) = delete;
  BlockEvents& operator=(const BlockEvents&) = delete;

  void clear() noexcept { size_ = 0; }
  // False, and the event dropped, when the block is full.
  bool push(uint32_t time, const AnyEvent& event) noexcept;
  std::size_t size() const noexcept { return size_; }
  const clap_input_events_t* clap() const noexcept { return &list_; }

 private:
  std::vector<AnyEvent> events_;
  std::size_t size_ = 0;
  clap_input_events_t list_{};
};

// A timeline of input events in samples. Add in any order; `block` hands out the events of one
// block, sorted by time (stable), with times relative to the block start.
class EventList {
 public:
  EventList& note_on(uint64_t time, int16_t key, double velocity, int16_t channel = 0,
                     int16_t port = 0, int32_t note_id = -1);
  EventList& note_off(uint64_t time, int16_t key, double velocity = 0.0, int16_t channel = 0,
                      int16_t port = 0, int32_t note_id = -1);
  EventList& choke(uint64_t time, int16_t key, int16_t channel = 0, int16_t port = 0);
  EventList& midi(uint64_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0);
  EventList& param(uint64_t time, clap_id id, double value);
  // Per-voice modulation (global with note id, key and channel all -1).
  EventList& param_mod(uint64_t time, clap_id id, double amount, int32_t note_id = -1,
                       int16_t key = -1, int16_t channel = -1, int16_t port = -1);
  // A note expression for the note `note_id`, or for port, channel and key (-1: any).
  EventList& expression(uint64_t time, clap_note_expression kind, double value, int32_t note_id,
                        int16_t key = -1, int16_t channel = -1, int16_t port = -1);
  EventList& gesture(uint64_t time, clap_id id, bool begin);
  // Any event; its header's time field is overwritten by `time`.
  EventList& raw(uint64_t time, const clap_event_header_t& event);

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  uint64_t last_time() const;

  // The clap list of events with start <= time < start + frames (the last block may pass
  // `include_later` to keep events beyond its end, which a host delivers at their block's time).
  const clap_input_events_t* block(uint64_t start, uint32_t frames, bool include_later = false);
  // The whole list as one block starting at 0 with times as given.
  const clap_input_events_t* all();

 private:
  struct Timed {
    uint64_t time;
    uint64_t order;
    AnyEvent event;
  };
  void sort();

  std::vector<Timed> events_;
  bool sorted_ = true;
  std::vector<AnyEvent> current_;
  clap_input_events_t list_{};
};

// Captures what the plug-in pushes to the host's output queue.
class OutputEvents {
 public:
  OutputEvents();
  OutputEvents(const OutputEvents&) = delete;
  OutputEvents& operator=(const OutputEvents&) = delete;

  const clap_output_events_t* clap() const noexcept { return &list_; }
  std::vector<AnyEvent> events;
  bool refuse = false;  // answer every push with false

 private:
  clap_output_events_t list_{};
};

// The last value each parameter was sent in `events`' parameter-value events, by id.
std::map<clap_id, double> last_param_values(const OutputEvents& events);

}  // namespace weftline_host
