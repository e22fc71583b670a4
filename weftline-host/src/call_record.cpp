// Reading and replaying recorded host calls.
#include "weftline_host/call_record.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace weftline_host {
namespace {

// Splits on spaces, tabs and carriage returns, so a record saved with CRLF line ends reads like
// any other. The words are views into `line` and stay good only as long as its text does. A blank
// line gives an empty vector.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // After trailing blanks `i` equals `start`, which keeps an empty word from being added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word has to be the number: "64x" converts up to the x, but `end` then stops short of
// the word's end and it is refused. Overflow comes back through `error`.
template <typename T>
bool number(std::string_view word, T& out) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
  return error == std::errc{} && end == word.data() + word.size();
}

// Two digits make one byte, high digit first, so "0aff" gives 10 and 255. An odd number of digits
// is refused before any conversion.
std::optional<std::vector<uint8_t>> hex_bytes(std::string_view word) {
  if (word.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(word.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char* first = word.data() + 2 * i;
    const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
    // from_chars stops quietly at a character that is no hex digit: "1g" yields 1 without an
    // error, and only the check on `end` refuses it.
    if (error != std::errc{} || end != first + 2) return std::nullopt;
  }
  return bytes;
}

// Events from words[first] on: a count, then that many whole events.
std::optional<std::string> read_events(const std::vector<std::string_view>& words,
                                       std::size_t first, std::vector<AnyEvent>& events) {
  std::size_t count = 0;
  if (first >= words.size() || !number(words[first], count)) return "no event count";
  // The match must be exact, which also bounds the loop's indexing. With `first` 4 and a count of
  // 2 the line needs 7 words.
  if (words.size() != first + 1 + count) return "the event count does not match the events";
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = hex_bytes(words[first + 1 + i]);
    // The lower bound makes the header whole before its size is read below; the upper one keeps
    // the memcpy inside the event's own storage.
    if (!bytes || bytes->size() < sizeof(clap_event_header_t) ||
        bytes->size() > sizeof(AnyEvent::bytes)) {
      return "event " + std::to_string(i + 1) + " is not the hex of one event";
    }
    AnyEvent event;
    std::memcpy(event.bytes, bytes->data(), bytes->size());
    // events_text writes as many bytes as the header's size says, so an event kept with another
    // length would not be written back as it was read.
    if (event.header().size != bytes->size()) {
      return "event " + std::to_string(i + 1) + " is not as long as its header says";
    }
    events.push_back(event);
  }
  return std::nullopt;
}

// Fills `call` from one line's words and returns the error text, or none on success. `w` must hold
// at least the verb; parse_call_record skips blank lines before it calls here. After an error
// `call` may be half filled, and the caller drops it.
std::optional<std::string> read_call(const std::vector<std::string_view>& w, RecordedCall& call) {
  using Kind = RecordedCall::Kind;
  const std::string_view verb = w[0];
  // For the verbs that stand alone: sets the kind and refuses any further word.
  const auto plain = [&](Kind kind) -> std::optional<std::string> {
    call.kind = kind;
    if (w.size() != 1) return "\"" + std::string(verb) + "\" takes nothing";
    return std::nullopt;
  };
  if (verb == "start") return plain(Kind::Start);
  if (verb == "stop") return plain(Kind::Stop);
  if (verb == "reset") return plain(Kind::Reset);
  if (verb == "deactivate") return plain(Kind::Deactivate);
  if (verb == "values") return plain(Kind::Values);
  if (verb == "save") return plain(Kind::Save);
  if (verb == "activate") {
    call.kind = Kind::Activate;
    // The word count is tested first, so that the short circuit protects the indexing after it.
    if (w.size() != 4 || !number(w[1], call.rate) || !number(w[2], call.min_frames) ||
        !number(w[3], call.max_frames)) {
      return "activate takes a rate and two frame counts";
    }
    return std::nullopt;
  }
  if (verb == "process") {
    call.kind = Kind::Process;
    // Four words pass here although the events are still missing; read_events then finds no word
    // at index 4 and reports "no event count".
    if (w.size() < 4 || !number(w[1], call.steady_time) || !number(w[2], call.frames)) {
      return "process takes a steady time, a frame count, a transport and events";
    }
    // A "-" is what format_call writes for a call without a transport, and it leaves
    // `call.transport` empty.
    if (w[3] != "-") {
      const auto bytes = hex_bytes(w[3]);
      if (!bytes || bytes->size() != sizeof(clap_event_transport_t)) {
        return "the transport is not the hex of one clap_event_transport";
      }
      // The hex is the struct's raw memory, so its length must equal the struct's size on this
      // platform. The bytes are copied into a real object instead of being read in place through a
      // cast.
      clap_event_transport_t transport;
      std::memcpy(&transport, bytes->data(), sizeof transport);
      call.transport = transport;
    }
    return read_events(w, 4, call.events);
  }
  if (verb == "flush") {
    call.kind = Kind::Flush;
    return read_events(w, 1, call.events);
  }
  if (verb == "load") {
    call.kind = Kind::Load;
    std::optional<std::vector<uint8_t>> bytes;
    // The hex is converted only when its word exists; otherwise `bytes` stays empty and the test
    // below reports the error.
    if (w.size() == 3) bytes = hex_bytes(w[2]);
    if (w.size() != 3 || !number(w[1], call.fail_at) || !bytes) {
      return "load takes a failure offset and the chunk's hex";
    }
    call.bytes = std::move(*bytes);
    return std::nullopt;
  }
  return "unknown call \"" + std::string(verb) + "\"";
}

// The events of one call as the clap list the plug-in reads.
struct EventSpan {
  // Borrowed, not copied: the vector must outlive this object and stay unchanged while the plug-in
  // reads the list.
  const std::vector<AnyEvent>* events;
  // The list's `ctx` is this object's own address, and both callbacks find the events through it.
  // A copy would carry a `ctx` that still points at the source, hence the deleted copy operations
  // below.
  clap_input_events_t list{
      this,
      [](const clap_input_events_t* l) -> uint32_t {
        return static_cast<uint32_t>(static_cast<const EventSpan*>(l->ctx)->events->size());
      },
      [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
        const auto& events = *static_cast<const EventSpan*>(l->ctx)->events;
        // An index past the end answers null, as the CLAP list contract expects.
        return i < events.size() ? &events[i].header() : nullptr;
      }};
  explicit EventSpan(const std::vector<AnyEvent>& e) : events(&e) {}
  EventSpan(const EventSpan&) = delete;
  EventSpan& operator=(const EventSpan&) = delete;
};

// A stream over the chunk that fails for good once a read reaches `fail_at`.
bool load_failing(const Plugin& plugin, const std::vector<uint8_t>& bytes, int64_t fail_at) {
  // Without the state extension nothing is loaded and the answer is false, the same as for a load
  // the plug-in refuses.
  const auto* state = plugin.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  if (!state) return false;
  struct Reader {
    const std::vector<uint8_t>& bytes;
    std::size_t pos;
    int64_t fail_at;
  } reader{bytes, 0, fail_at};
  clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                          auto* r = static_cast<Reader*>(s->ctx);
                          // A negative `fail_at` never fails and 0 fails the first read. `pos`
                          // does not move on a failure, so every later read fails too.
                          if (r->fail_at >= 0 && static_cast<int64_t>(r->pos) >= r->fail_at) {
                            return -1;
                          }
                          uint64_t n = std::min<uint64_t>(size, r->bytes.size() - r->pos);
                          if (r->fail_at >= 0) {
                            // Cuts the read short so that `pos` lands exactly on `fail_at`. With
                            // `fail_at` 10 and reads of 8 bytes, the plug-in gets 8, then 2, then
                            // -1. If `fail_at` lies past the end of the chunk, reads end with 0
                            // instead, the normal end of a stream.
                            n = std::min<uint64_t>(n, static_cast<uint64_t>(r->fail_at) - r->pos);
                          }
                          std::memcpy(data, r->bytes.data() + r->pos, n);
                          r->pos += n;
                          return static_cast<int64_t>(n);
                        }};
  return state->load(plugin.clap(), &stream);
}

// Two lowercase digits per byte, high half first, the order hex_bytes reads: 0x0a becomes "0a".
std::string hex_of(const void* data, std::size_t size) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<const uint8_t*>(data)[i];
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 15];
  }
  return out;
}

// Writes the count and then the events, the layout read_events checks. Each event contributes only
// the bytes its header claims, not the whole of its storage.
std::string events_text(const std::vector<AnyEvent>& events) {
  std::string out = std::to_string(events.size());
  for (const AnyEvent& e : events) out += " " + hex_of(e.bytes, e.header().size);
  return out;
}

}  // namespace

// Gives the call as one line without a newline, starting with the verb that read_call looks for;
// `call.line` is not written.
std::string format_call(const RecordedCall& call) {
  using Kind = RecordedCall::Kind;
  switch (call.kind) {
    case Kind::Activate: {
      char rate[32];
      // 17 significant digits are enough to get the same double back, so the replayed rate is the
      // recorded one to the last bit.
      std::snprintf(rate, sizeof rate, "%.17g", call.rate);
      return std::string("activate ") + rate + " " + std::to_string(call.min_frames) + " " +
             std::to_string(call.max_frames);
    }
    case Kind::Start: return "start";
    case Kind::Stop: return "stop";
    case Kind::Reset: return "reset";
    case Kind::Deactivate: return "deactivate";
    case Kind::Values: return "values";
    case Kind::Save: return "save";
    case Kind::Process:
      return "process " + std::to_string(call.steady_time) + " " + std::to_string(call.frames) +
             " " +
             (call.transport ? hex_of(&*call.transport, sizeof(clap_event_transport_t))
                             : std::string("-")) +
             " " + events_text(call.events);
    case Kind::Flush: return "flush " + events_text(call.events);
    case Kind::Load:
      return "load " + std::to_string(call.fail_at) + " " +
             hex_of(call.bytes.data(), call.bytes.size());
  }
  // Reached only if `kind` holds a value outside the enumeration, since every case above returns.
  return {};
}

// Stops at the first bad line and returns its error alone, without the calls read before it. Lines
// count from 1 and blank ones are counted too, so the number matches what an editor shows.
weftline_model::Result<std::vector<RecordedCall>> parse_call_record(std::string_view text) {
  std::vector<RecordedCall> calls;
  std::size_t number_of_line = 0;
  while (!text.empty()) {
    // Without a newline find gives npos, and the minimum turns that into the rest of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // Steps over the newline as well, but never past the end. For "stop" with no newline `end` is
    // 4, and 5 is clamped to 4, which empties the text and ends the loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number_of_line;
    const auto words = words_of(line);
    if (words.empty()) continue;
    RecordedCall call;
    call.line = number_of_line;
    if (const auto error = read_call(words, call)) {
      return weftline_model::error("line " + std::to_string(number_of_line) + ": " + *error);
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// Makes the calls in order on the caller's instance. Their results are ignored, so a refused
// activate or load does not end the replay. `after_process` sees the output after each process
// call; the buffers are reused, so it must copy what it wants to keep.
void replay(Plugin& plugin, const std::vector<RecordedCall>& calls,
            const std::function<void(const RecordedCall& call, const AudioOut& out)>& after_process) {
  using Kind = RecordedCall::Kind;
  // The buffers are sized once for the largest call; starting at 1 keeps them from having no
  // frames when the record has no process call.
  uint32_t most = 1;
  for (const RecordedCall& call : calls) most = std::max(most, call.frames);
  AudioOut out(2, most);
  OutputEvents captured;
  for (const RecordedCall& call : calls) {
    switch (call.kind) {
      case Kind::Activate: plugin.activate(call.rate, call.min_frames, call.max_frames); break;
      case Kind::Start: plugin.start_processing(); break;
      case Kind::Stop: plugin.stop_processing(); break;
      case Kind::Reset: plugin.reset(); break;
      case Kind::Deactivate: plugin.deactivate(); break;
      case Kind::Process: {
        // Clears the full length, not just this call's frames, so that nothing from an earlier
        // call shows up in what the callback reads.
        for (auto& channel : out.data) std::fill(channel.begin(), channel.end(), 0.0f);
        out.buffer.latency = 0;
        EventSpan in(call.events);
        // The plug-in's process is called directly, so that the recorded steady time and transport
        // reach it as they were. `in` and `call` both outlive the call that reads through their
        // pointers.
        clap_process_t p = bare_process(call.frames, out, &in.list, captured.clap());
        p.steady_time = call.steady_time;
        p.transport = call.transport ? &*call.transport : nullptr;
        plugin.clap()->process(plugin.clap(), &p);
        // The plug-in's output events are dropped after each call, so they do not pile up over a
        // long record.
        captured.events.clear();
        after_process(call, out);
        break;
      }
      case Kind::Flush: {
        EventSpan in(call.events);
        plugin.flush(&in.list, &captured);
        captured.events.clear();
        break;
      }
      case Kind::Values:
        // The values are thrown away: what is replayed is the host's act of asking for each
        // parameter's info and value.
        for (uint32_t i = 0; i < plugin.param_count(); ++i) {
          if (const auto info = plugin.param_info(i)) (void)plugin.param_value(info->id);
        }
        break;
      case Kind::Save: (void)plugin.save_state(); break;
      case Kind::Load: (void)load_failing(plugin, call.bytes, call.fail_at); break;
    }
  }
}

}  // namespace weftline_host
