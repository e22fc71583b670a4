// Event lists a host hands to process and flush, and the capture of what the plug-in sends back.
#include "weftline_host/events.hpp"

#include <algorithm>

namespace weftline_host {
namespace {

// Time starts at 0 and is filled in when the event is placed in a block. `size` must be that of
// the whole event, because AnyEvent::from copies by it.
clap_event_header_t header(uint32_t size, uint16_t type) {
  return clap_event_header_t{size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

}  // namespace

// Null gives a default AnyEvent. The copy never exceeds the storage and always takes at least a
// full header, even if the event claims to be smaller than one.
AnyEvent AnyEvent::from(const clap_event_header_t* event) {
  AnyEvent any;
  if (!event) return any;
  const std::size_t n = std::min<std::size_t>(event->size, sizeof(any.bytes));
  std::memcpy(any.bytes, event, std::max<std::size_t>(n, sizeof(clap_event_header_t)));
  return any;
}

// Turns one MIDI channel message into a CLAP event. Only status bytes 0x80 to 0xEF pass: a leading
// data byte or a system message gives none. Missing data bytes count as 0.
std::optional<AnyEvent> channel_message(std::span<const uint8_t> bytes) noexcept {
  if (bytes.empty()) return std::nullopt;
  const uint8_t status = bytes[0];
  if (status < 0x80 || status >= 0xF0) return std::nullopt;
  const uint8_t d1 = bytes.size() > 1 ? bytes[1] : 0;
  const uint8_t d2 = bytes.size() > 2 ? bytes[2] : 0;
  const uint8_t kind = status & 0xF0;
  if (kind == 0x80 || kind == 0x90) {
    // By MIDI convention a note-on with velocity 0 is a note-off. The bytes 0x91 0x3C 0x40 become
    // a note-on for key 60 on channel 1 with velocity 64/127, about 0.5.
    const uint16_t type = kind == 0x90 && (d2 & 0x7F) > 0 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
    const clap_event_note_t e{header(sizeof(clap_event_note_t), type), -1, 0,
                              static_cast<int16_t>(status & 0x0F), static_cast<int16_t>(d1 & 0x7F),
                              (d2 & 0x7F) / 127.0};
    return AnyEvent::from(&e.header);
  }
  // Everything else, such as controllers and pitch bend, is passed on as raw MIDI on port 0.
  const clap_event_midi_t e{header(sizeof(clap_event_midi_t), CLAP_EVENT_MIDI), 0, {status, d1, d2}};
  return AnyEvent::from(&e.header);
}

// All storage is made here, so that push only writes into existing slots. The list points back at
// this object, which therefore has to stay at its address while the list is in use.
BlockEvents::BlockEvents(std::size_t capacity) : events_(capacity) {
  list_.ctx = this;
  list_.size = [](const clap_input_events_t* l) -> uint32_t {
    return static_cast<uint32_t>(static_cast<const BlockEvents*>(l->ctx)->size_);
  };
  list_.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
    const auto* self = static_cast<const BlockEvents*>(l->ctx);
    // Tested against the filled count, not the capacity, so unused slots are never handed out.
    return i < self->size_ ? &self->events_[i].header() : nullptr;
  };
}

// `time` is the frame within the block. Nothing is sorted here, so push in time order, as CLAP
// requires of an input list. When full, it returns false and changes nothing.
bool BlockEvents::push(uint32_t time, const AnyEvent& event) noexcept {
  if (size_ == events_.size()) return false;
  events_[size_] = event;
  events_[size_].header().time = time;
  ++size_;
  return true;
}

// `time` counts from the start of the whole sequence; block turns it into a frame within a block.
EventList& EventList::note_on(uint64_t time, int16_t key, double velocity, int16_t channel,
                              int16_t port, int32_t note_id) {
  clap_event_note_t e{header(sizeof(clap_event_note_t), CLAP_EVENT_NOTE_ON), note_id, port, channel, key,
                      velocity};
  return raw(time, e.header);
}

// The builders all end here. The event is copied, so the caller's may go out of scope at once.
// Clearing `sorted_` makes the next block call sort again, so events can be added in any order.
EventList& EventList::raw(uint64_t time, const clap_event_header_t& event) {
  events_.push_back({time, events_.size(), AnyEvent::from(&event)});
  sorted_ = false;
  return *this;
}

EventList& EventList::note_off(uint64_t time, int16_t key, double velocity, int16_t channel,
                               int16_t port, int32_t note_id) {
  clap_event_note_t e{header(sizeof(clap_event_note_t), CLAP_EVENT_NOTE_OFF), note_id, port, channel,
                      key, velocity};
  return raw(time, e.header);
}

EventList& EventList::choke(uint64_t time, int16_t key, int16_t channel, int16_t port) {
  // The note id of -1 is CLAP's wildcard, so the choke is not tied to one particular note.
  clap_event_note_t e{header(sizeof(clap_event_note_t), CLAP_EVENT_NOTE_CHOKE), -1, port, channel, key,
                      0.0};
  return raw(time, e.header);
}

EventList& EventList::midi(uint64_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port) {
  clap_event_midi_t e{header(sizeof(clap_event_midi_t), CLAP_EVENT_MIDI), port, {status, data1, data2}};
  return raw(time, e.header);
}

EventList& EventList::param(uint64_t time, clap_id id, double value) {
  // The four -1 fields leave note, port, channel and key open, so the value applies to the
  // parameter as a whole. No cookie is given, so the plug-in has to find the parameter by its id.
  clap_event_param_value_t e{header(sizeof(clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE),
                             id, nullptr, -1, -1, -1, -1, value};
  return raw(time, e.header);
}

EventList& EventList::param_mod(uint64_t time, clap_id id, double amount, int32_t note_id,
                                int16_t key, int16_t channel, int16_t port) {
  // The struct orders its fields note id, port, channel, key, unlike this method's parameters.
  // Three share a type, so a swap would compile.
  clap_event_param_mod_t e{header(sizeof(clap_event_param_mod_t), CLAP_EVENT_PARAM_MOD),
                           id, nullptr, note_id, port, channel, key, amount};
  return raw(time, e.header);
}

EventList& EventList::expression(uint64_t time, clap_note_expression kind, double value,
                                 int32_t note_id, int16_t key, int16_t channel, int16_t port) {
  clap_event_note_expression_t e{
      header(sizeof(clap_event_note_expression_t), CLAP_EVENT_NOTE_EXPRESSION), kind, note_id,
      port, channel, key, value};
  return raw(time, e.header);
}

EventList& EventList::gesture(uint64_t time, clap_id id, bool begin) {
  clap_event_param_gesture_t e{
      header(sizeof(clap_event_param_gesture_t),
             begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END),
      id};
  return raw(time, e.header);
}

// Looks at every event, because the list may not be sorted yet. An empty list gives 0.
uint64_t EventList::last_time() const {
  uint64_t t = 0;
  for (const auto& e : events_) t = std::max(t, e.time);
  return t;
}

void EventList::sort() {
  if (sorted_) return;
  // The sort must be stable: events at the same time keep the order they were added in, so a
  // note-off added before a note-on still comes first.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Timed& a, const Timed& b) { return a.time < b.time; });
  sorted_ = true;
}

// Selects the events from `start` up to but not including `start + frames` and makes their times
// relative. With start 512 and 256 frames, an event at 600 gets time 88, and one at 768 waits for
// the next block. The list returned is this object's own, and the next call to block or all
// overwrites its contents.
const clap_input_events_t* EventList::block(uint64_t start, uint32_t frames, bool include_later) {
  sort();
  current_.clear();
  for (const auto& e : events_) {
    if (e.time < start) continue;
    // Stopping at the first later event is right only because the list was sorted above.
    if (e.time >= start + frames && !include_later) break;
    AnyEvent copy = e.event;
    copy.header().time = static_cast<uint32_t>(e.time - start);
    current_.push_back(copy);
  }
  list_.ctx = this;
  list_.size = [](const clap_input_events_t* l) -> uint32_t {
    return static_cast<uint32_t>(static_cast<EventList*>(l->ctx)->current_.size());
  };
  list_.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
    auto& events = static_cast<EventList*>(l->ctx)->current_;
    return i < events.size() ? &events[i].header() : nullptr;
  };
  return &list_;
}

// From 0 with `include_later` set, the frame count no longer limits anything, so each event is
// included with its time measured from 0.
const clap_input_events_t* EventList::all() { return block(0, 0, true); }

OutputEvents::OutputEvents() {
  list_.ctx = this;
  list_.try_push = [](const clap_output_events_t* l, const clap_event_header_t* event) -> bool {
    auto* self = static_cast<OutputEvents*>(l->ctx);
    // Setting `refuse` makes this act like a host whose output queue is full.
    if (self->refuse || !event) return false;
    self->events.push_back(AnyEvent::from(event));
    return true;
  };
}

// Later events overwrite earlier ones, so each id ends with the value sent last. Parameters
// without a value event are absent from the map.
std::map<clap_id, double> last_param_values(const OutputEvents& events) {
  std::map<clap_id, double> values;
  for (const AnyEvent& e : events.events) {
    if (e.header().type == CLAP_EVENT_PARAM_VALUE) {
      const auto& v = e.as<clap_event_param_value_t>();
      values[v.param_id] = v.value;
    }
  }
  return values;
}

}  // namespace weftline_host
