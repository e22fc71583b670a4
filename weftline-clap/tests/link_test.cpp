// The shell's end of the UI-engine link: editor events to engine and host, resynchronisation
// after overflow and load, gesture bookkeeping, no allocation, and a two-thread stress run.
#include "weftline_clap/link.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "alloc_counter.hpp"

namespace weftline_clap {
namespace {

using weftline_bridge::EngineEvent;
using weftline_bridge::GestureBegin;
using weftline_bridge::GestureEnd;
using weftline_bridge::ParamValue;
using weftline_model::ParamSpec;

// Drives a Link from its editor end and checks what comes out at the two places it delivers to: an
// engine that records set_param calls and a fake host queue that records CLAP events. The fixture
// tests send editor events, run one drain on the same thread and compare both records, covering
// plain delivery, gestures, overflow, loads and missing outputs. The stress test puts the drain on
// a second thread and compares final values after joining it. Rows count from 0 and CLAP ids from
// 1, so row 4 appears to the host as id 5.
constexpr uint32_t ROWS = 117;

// Rows with CLAP id row + 1 and a distinct default each.
std::vector<ParamSpec> make_table(uint32_t rows = ROWS) {
  std::vector<ParamSpec> table;
  // Defaults rise by 0.005 a row, so the last row, 116, has 0.58 and all of them stay within 0 to
  // 1.
  for (uint32_t r = 0; r < rows; ++r)
    table.push_back(
        ParamSpec::continuous("P", 0.0f, 1.0f, 0.005f * static_cast<float>(r)).id(r + 1));
  return table;
}

std::vector<float> defaults_of(const std::vector<ParamSpec>& table) {
  std::vector<float> d;
  for (const ParamSpec& s : table) d.push_back(s.default_value);
  return d;
}

// Remembers the last value per row; reserved so applying values never allocates.
class ValueEngine final : public weftline_bridge::Engine {
 public:
  // The starting -1 lies outside the parameters' 0 to 1 range, so a row that was never set cannot
  // pass for one that was.
  explicit ValueEngine(uint32_t rows) : last(rows, -1.0f) { calls.reserve(1 << 16); }
  std::vector<float> last;
  std::vector<std::pair<uint32_t, float>> calls;
  bool record_calls = true;

  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t index, float value) noexcept override {
    last[index] = value;
    // Stops recording when the reserved 65536 entries are used up, because growing the vector
    // would allocate inside set_param.
    if (record_calls && calls.size() < calls.capacity()) calls.emplace_back(index, value);
  }
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override { sink.report(0, 0.5f, 0.5f); }
  void set_tempo(double) noexcept override {}
};

// A host output queue that copies every event it accepts.
struct Output {
  struct Event {
    clap_event_header_t header;
    clap_id param_id;
    clap_event_param_value_t value;  // meaningful for CLAP_EVENT_PARAM_VALUE only
  };
  std::vector<Event> events;
  // The queue carries the address of its own Output, so an Output must stay where it was built: a
  // copy's queue would still push into the original.
  clap_output_events_t queue{this, &try_push};

  Output() { events.reserve(1 << 14); }

  // The header is the first member of each CLAP event, so its type tells which full structure can
  // be copied from the same address. Everything that is not a value is read as a gesture, which
  // suffices for the events these tests expect. The copy is needed because the event belongs to
  // the caller and may be gone after the call.
  static bool try_push(const clap_output_events_t* list, const clap_event_header_t* header) {
    auto* self = static_cast<Output*>(list->ctx);
    Event e{};
    e.header = *header;
    if (header->type == CLAP_EVENT_PARAM_VALUE) {
      std::memcpy(&e.value, header, sizeof e.value);
      e.param_id = e.value.param_id;
    } else {
      clap_event_param_gesture_t g;
      std::memcpy(&g, header, sizeof g);
      e.param_id = g.param_id;
    }
    // Beyond the reserved 16384 events the push still answers true but keeps nothing, so the
    // recorder itself never allocates during a drain.
    if (self->events.size() < self->events.capacity()) self->events.push_back(e);
    return true;
  }

  std::size_t count(uint16_t type) const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Event& e : events) n += e.header.type == type;
    return n;
  }
  // "b3" for a gesture begin on id 3, "e3" for an end, "v3" for a value.
  std::string trace() const {
    std::string s;
    for (const Event& e : events) {
      if (!s.empty()) s += ' ';
      s += e.header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 'b'
           : e.header.type == CLAP_EVENT_PARAM_GESTURE_END ? 'e'
                                                           : 'v';
      s += std::to_string(e.param_id);
    }
    return s;
  }
};

class LinkTest : public ::testing::Test {
 protected:
  LinkTest()
      : table(make_table()), engine(ROWS), parts(make_parts()), link(std::move(parts.engine)) {}

  // Builds both ends of the link with the table's defaults as starting values. The constructor
  // then moves the engine end into link, while the editor end stays in parts and is reached
  // through ui().
  weftline_bridge::Bridge make_parts() {
    return weftline_bridge::bridge_with_frame(defaults_of(table), weftline_bridge::LINK_CAPACITY,
                                              0);
  }
  void drain() { link.deliver_editor_changes(table, &out.queue, &engine); }
  weftline_bridge::LinkEditorEnd& ui() { return parts.editor; }

  // Members are initialised in this order, whatever the constructor's list says: make_parts reads
  // table, and link takes its end out of parts, so table must come before parts and parts before
  // link.
  std::vector<ParamSpec> table;
  ValueEngine engine;
  Output out;
  weftline_bridge::Bridge parts;
  Link link;
};

TEST_F(LinkTest, ParamValueReachesEngineAndHostAsACompleteClapEvent) {
  ui().send(ParamValue{4, 0.3f});
  drain();
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0], (std::pair<uint32_t, float>{4, 0.3f}));
  // Delivery also updates the link's own current value, not just the engine's.
  EXPECT_EQ(link.engine_end().current(4), 0.3f);
  ASSERT_EQ(out.events.size(), 1u);
  const clap_event_param_value_t& v = out.events[0].value;
  // On a 64-bit build this is the whole structure: a 16-byte header, the id padded to 8, an 8-byte
  // cookie, 10 bytes of note address padded to 16, and an 8-byte value.
  EXPECT_EQ(v.header.size, 56u);
  EXPECT_EQ(v.header.time, 0u);
  EXPECT_EQ(v.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
  EXPECT_EQ(v.header.type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(v.header.flags, 0u);
  EXPECT_EQ(v.param_id, 5u);
  EXPECT_EQ(v.cookie, nullptr);
  // In CLAP, -1 is the wildcard in these four fields, so the change applies to the parameter as a
  // whole and not to a single note.
  EXPECT_EQ(v.note_id, -1);
  EXPECT_EQ(v.port_index, -1);
  EXPECT_EQ(v.channel, -1);
  EXPECT_EQ(v.key, -1);
  // The host gets the float widened to double, which is not the same number as the double literal
  // 0.3.
  EXPECT_EQ(v.value, static_cast<double>(0.3f));
}

TEST_F(LinkTest, GestureEventsAreTwentyBytesAtTimeZero) {
  ui().send(GestureBegin{0});
  ui().send(GestureEnd{0});
  drain();
  ASSERT_EQ(out.events.size(), 2u);
  for (const auto& e : out.events) {
    // The 16-byte header plus a 4-byte parameter id.
    EXPECT_EQ(e.header.size, 20u);
    EXPECT_EQ(e.header.time, 0u);
    EXPECT_EQ(e.header.space_id, CLAP_CORE_EVENT_SPACE_ID);
    EXPECT_EQ(e.header.flags, 0u);
    EXPECT_EQ(e.param_id, 1u);
  }
  EXPECT_EQ(out.events[0].header.type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(out.events[1].header.type, CLAP_EVENT_PARAM_GESTURE_END);
}

struct GestureCase {
  const char* name;
  std::vector<EngineEvent> sent;
  const char* host_sees;
};

// The link keeps one open or closed state per row and passes on just the events that change it. In
// the first case the second begin finds row 2 already open and is dropped, so the host sees b3 e3.
// Rows at or past ROWS produce nothing, whether gesture or value.
TEST_F(LinkTest, GesturesOpenOnceAndCloseOnce) {
  const std::vector<GestureCase> cases = {
      {"double begin", {GestureBegin{2}, GestureBegin{2}, GestureEnd{2}}, "b3 e3"},
      {"end without begin", {GestureEnd{2}}, ""},
      {"double end", {GestureBegin{2}, GestureEnd{2}, GestureEnd{2}}, "b3 e3"},
      {"interleaved rows",
       {GestureBegin{0}, GestureBegin{1}, GestureEnd{0}, GestureEnd{1}},
       "b1 b2 e1 e2"},
      {"values inside", {GestureBegin{6}, ParamValue{6, 0.1f}, GestureEnd{6}}, "b7 v7 e7"},
      {"unknown rows", {GestureBegin{ROWS}, ParamValue{ROWS + 5, 1.0f}, GestureEnd{ROWS}}, ""},
  };
  for (const GestureCase& c : cases) {
    out.events.clear();
    for (const EngineEvent& e : c.sent) ui().send(e);
    drain();
    EXPECT_EQ(out.trace(), c.host_sees) << c.name;
    // The cases share one link, so a gesture left open here would swallow the begin of a later
    // case.
    for (uint32_t r = 0; r < ROWS; ++r) ASSERT_FALSE(link.gesture_open(r)) << c.name;
  }
}

// The open state belongs to the link and not to one drain: the begin sent again in the second
// drain is dropped, and the end still closes the gesture from the first.
TEST_F(LinkTest, GestureStaysOpenAcrossDrains) {
  ui().send(GestureBegin{9});
  drain();
  EXPECT_TRUE(link.gesture_open(9));
  ui().send(GestureBegin{9});
  ui().send(GestureEnd{9});
  drain();
  EXPECT_EQ(out.trace(), "b10 e10");
}

// The drain before the loop opens a gesture on row 2 and empties the queue, so the loop alone
// causes the overflow.
TEST_F(LinkTest, OverflowResendsEveryRowAndClosesOpenGestures) {
  ui().send(GestureBegin{2});
  drain();
  out.events.clear();
  engine.calls.clear();

  std::vector<float> expected = defaults_of(table);
  // One event more than the queue's 1024. The one that does not fit is i = 1024, which sets row 88
  // to 1024 / 2048 = 0.5; that value must still arrive, because the resend takes each row's newest
  // value and not the queue's contents. Division by a power of two keeps the values exact.
  for (uint32_t i = 0; i < 1025; ++i) {
    const uint32_t row = i % ROWS;
    const float value = static_cast<float>(i) / 2048.0f;
    ui().send(ParamValue{row, value});
    expected[row] = value;
  }
  EXPECT_EQ(ui().dropped_events(), 1u);
  drain();

  ASSERT_EQ(engine.calls.size(), ROWS) << "the 1024 queued events are discarded";
  ASSERT_EQ(out.count(CLAP_EVENT_PARAM_VALUE), ROWS);
  for (uint32_t r = 0; r < ROWS; ++r) {
    EXPECT_EQ(engine.calls[r], (std::pair<uint32_t, float>{r, expected[r]}));
    // The resend goes out in row order, with the end for the open gesture after the last value.
    EXPECT_EQ(out.events[r].param_id, r + 1);
    EXPECT_EQ(out.events[r].value.value, static_cast<double>(expected[r]));
    EXPECT_EQ(link.engine_end().current(r), expected[r]);
  }
  ASSERT_EQ(out.events.size(), ROWS + 1);
  EXPECT_EQ(out.events.back().header.type, CLAP_EVENT_PARAM_GESTURE_END);
  EXPECT_EQ(out.events.back().param_id, 3u);
  EXPECT_FALSE(link.gesture_open(2));

  // A second drain with nothing sent must stay silent; otherwise all rows would be resent on each
  // later call.
  out.events.clear();
  drain();
  EXPECT_TRUE(out.events.empty()) << "the overflow mark was taken";
}

// The value sent after the load belongs on top of the snapshot: row 5 ends at 0.3 and the other
// rows at 0.1. The engine gets each row once, so 117 calls and not 118.
TEST_F(LinkTest, LoadThenSendKeepsTheNewestValueWithoutHostValueEvents) {
  ui().send(GestureBegin{1});
  drain();
  out.events.clear();
  engine.calls.clear();

  ui().load(std::vector<float>(ROWS, 0.1f));
  ui().send(ParamValue{5, 0.3f});
  EXPECT_EQ(link.seed(5), 0.3f) << "a new engine would start from the pending snapshot";
  drain();

  ASSERT_EQ(engine.calls.size(), ROWS) << "the queued event is discarded, not applied twice";
  for (uint32_t r = 0; r < ROWS; ++r) {
    const float want = r == 5 ? 0.3f : 0.1f;
    EXPECT_EQ(engine.calls[r], (std::pair<uint32_t, float>{r, want}));
    EXPECT_EQ(link.seed(r), want);
  }
  EXPECT_EQ(out.trace(), "e2") << "loaded values reach the host by rescan; the gesture is closed";
}

// The engine, the output queue and the queue's try_push may each be null. The link still takes the
// events and updates its values and gesture states, so the last end closes row 1 although no host
// queue received it.
TEST_F(LinkTest, InactiveFlushSkipsTheEngineAndNullOutputDropsEvents) {
  ui().send(ParamValue{0, 0.7f});
  link.deliver_editor_changes(table, &out.queue, nullptr);
  EXPECT_EQ(out.trace(), "v1");
  EXPECT_EQ(link.seed(0), 0.7f) << "the next activation starts from the flushed value";

  ui().send(ParamValue{1, 0.6f});
  ui().send(GestureBegin{1});
  link.deliver_editor_changes(table, nullptr, &engine);
  EXPECT_EQ(engine.last[1], 0.6f);
  EXPECT_TRUE(link.gesture_open(1));

  const clap_output_events_t no_push{nullptr, nullptr};
  ui().send(GestureEnd{1});
  link.deliver_editor_changes(table, &no_push, &engine);
  EXPECT_FALSE(link.gesture_open(1));
}

// Two values published for one row between polls arrive as one change with the later value.
TEST_F(LinkTest, HostValuesPublishedOnTheAudioSideReachThePoll) {
  struct Sink final : weftline_bridge::HostValueSink {
    std::vector<std::pair<uint32_t, float>> got;
    void changed(uint32_t row, float value) override { got.emplace_back(row, value); }
  } sink;
  link.publish_host(3, 0.2f);
  link.publish_host(3, 0.4f);
  ui().poll_host(sink);
  EXPECT_EQ(sink.got, (std::vector<std::pair<uint32_t, float>>{{3, 0.4f}}));
  EXPECT_EQ(link.seed(3), 0.4f);
}

TEST_F(LinkTest, AudioSidePathsAllocateNothing) {
  // The begin and 1100 values make 1101 events, enough to overflow the queue.
  ui().send(GestureBegin{1});
  for (int i = 0; i < 1100; ++i) ui().send(ParamValue{static_cast<uint32_t>(i) % ROWS, 0.5f});
  std::vector<float> samples(2 * 256, 0.25f);
  std::vector<std::span<float>> channels{std::span<float>(samples.data(), 256),
                                         std::span<float>(samples.data() + 256, 256)};
  const std::vector<float> snapshot = defaults_of(table);
  // The samples, spans and snapshot are built before the watch starts, so their own allocations
  // are not counted. Everything from here to the check is, including the editor's load and sends.
  alloc_counter::Watch watch;
  drain();  // overflow path
  ui().load(snapshot);
  drain();  // load path
  ui().send(ParamValue{2, 0.1f});
  ui().send(GestureBegin{2});
  ui().send(GestureEnd{2});
  drain();  // plain events
  link.publish_host(4, 0.9f);
  link.write_telemetry(engine, channels, 2);
  (void)link.seed(0);
  EXPECT_EQ(watch.allocations(), 0u);
}

// ---- two threads ----

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(WEFTLINE_SANITIZE)
constexpr uint32_t STRESS_EVENTS = 500'000;
#else
constexpr uint32_t STRESS_EVENTS = 4'000'000;
#endif

// Tracks what the host saw per id, and whether gestures ever nested or closed twice.
struct StressOutput {
  // Indexed by CLAP id, which starts at 1, hence one slot more than there are rows; slot 0 stays
  // unused.
  explicit StressOutput(uint32_t rows) : last(rows + 1, -1.0f), open(rows + 1, 0) {}
  std::vector<float> last;
  std::vector<uint8_t> open;
  std::size_t values = 0;
  std::size_t bad_gestures = 0;
  clap_output_events_t queue{this, &try_push};

  static bool try_push(const clap_output_events_t* list, const clap_event_header_t* header) {
    auto* self = static_cast<StressOutput*>(list->ctx);
    if (header->type == CLAP_EVENT_PARAM_VALUE) {
      clap_event_param_value_t v;
      std::memcpy(&v, header, sizeof v);
      self->last[v.param_id] = static_cast<float>(v.value);
      ++self->values;
    } else {
      clap_event_param_gesture_t g;
      std::memcpy(&g, header, sizeof g);
      // The state the gesture must be in before this event: closed (0) for a begin, open (1) for
      // an end. Afterwards it holds the opposite, so a second begin finds 1 instead of 0 and
      // counts as bad.
      const uint8_t want_open = header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 0 : 1;
      if (self->open[g.param_id] != want_open) ++self->bad_gestures;
      self->open[g.param_id] = 1 - want_open;
    }
    return true;
  }
};

// The consumer thread alone touches engine, out and published while it runs. They are plain
// objects, so the main thread may read them only after the join.
TEST(LinkStress, ProducerAndConsumerThreadsLoseNoValue) {
  const std::vector<ParamSpec> table = make_table();
  auto [ui, engine_end] =
      weftline_bridge::bridge_with_frame(defaults_of(table), weftline_bridge::LINK_CAPACITY, 0);
  Link link(std::move(engine_end));
  ValueEngine engine(ROWS);
  engine.record_calls = false;
  StressOutput out(ROWS);
  std::atomic<bool> done{false};
  std::vector<float> published(ROWS, -1.0f);  // consumer's last publish_host per row
  std::atomic<uint64_t> drains{0};

  std::thread consumer([&] {
    uint32_t tick = 0;
    bool finishing = false;
    while (true) {
      // Read before the drain, not after it: once done is seen as true, all sends have finished
      // and one whole drain still follows. Read afterwards, it could end the loop with events sent
      // since that drain left undelivered.
      finishing = done.load();
      link.deliver_editor_changes(table, &out.queue, &engine);
      const uint32_t row = tick % ROWS;
      // Rises with each pass, so a row's later value is never smaller and the poll can recognise
      // an older one that arrives late.
      published[row] = static_cast<float>(tick);
      link.publish_host(row, published[row]);
      ++tick;
      drains.fetch_add(1);
      // Now and then a slow block, so the queue overflows and the resync path runs too.
      if (tick % 8192 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (finishing) break;
    }
  });

  // Producer: the editor on the main thread.
  struct Poll final : weftline_bridge::HostValueSink {
    std::vector<float> seen = std::vector<float>(ROWS, -1.0f);
    std::size_t went_back = 0;
    void changed(uint32_t index, float value) override {
      if (value < seen[index]) ++went_back;
      seen[index] = value;
    }
  } poll;
  std::vector<float> sent = defaults_of(table);
  for (uint32_t i = 0; i < STRESS_EVENTS; ++i) {
    const uint32_t row = (i * 7) % ROWS;
    switch (i % 8) {
      case 0:
        ui.send(GestureBegin{row});
        break;
      case 5:
        // Ends the gesture begun five events earlier: five steps of 7 rows are 35. At i = 8 row 56
        // begins; at i = 13 the row is 91, and (91 + 117 - 35) % 117 is 56 again. Adding ROWS
        // first keeps the unsigned subtraction from wrapping.
        ui.send(GestureEnd{(row + ROWS - 35) % ROWS});
        break;
      default:
        sent[row] = static_cast<float>(i) / static_cast<float>(STRESS_EVENTS);
        ui.send(ParamValue{row, sent[row]});
    }
    if (i % 64 == 0) ui.poll_host(poll);
    // Three phases in four keep pace with the consumer so most events travel through the queue;
    // the fourth floods it so the overflow resynchronisation races the producer too.
    if (i % 256 == 255 && (i / 65536) % 4 != 3) {
      // Waits until the consumer completes another pass, so in the paced phases at most 256
      // events, a quarter of the queue, are sent between two waits.
      const uint64_t seen = drains.load();
      while (drains.load() == seen) std::this_thread::yield();
    }
  }
  // Gives each row a last value that differs from the others and is exact in a float, such as 1 -
  // 116 / 1024 = 0.88671875 for row 116, and closes what the loop left open. Ends for rows that
  // are not open must not reach the host.
  for (uint32_t r = 0; r < ROWS; ++r) {
    sent[r] = 1.0f - static_cast<float>(r) / 1024.0f;
    ui.send(ParamValue{r, sent[r]});
    ui.send(GestureEnd{r});
  }
  done.store(true);
  consumer.join();
  // Picks up what the consumer published after the loop's last poll, so that seen can be compared
  // with published.
  ui.poll_host(poll);

  for (uint32_t r = 0; r < ROWS; ++r) {
    ASSERT_EQ(engine.last[r], sent[r]) << "engine, row " << r;
    ASSERT_EQ(out.last[r + 1], sent[r]) << "host, id " << r + 1;
    ASSERT_EQ(poll.seen[r], published[r]) << "editor poll, row " << r;
    EXPECT_FALSE(link.gesture_open(r));
  }
  EXPECT_EQ(out.bad_gestures, 0u) << "a gesture was begun twice or ended while closed";
  EXPECT_EQ(poll.went_back, 0u) << "a polled host value went backwards";
  EXPECT_GT(ui.dropped_events(), 0u) << "the run should exercise the overflow path";
  ::testing::Test::RecordProperty("drains", std::to_string(drains.load()));
  ::testing::Test::RecordProperty("dropped", std::to_string(ui.dropped_events()));
}

}  // namespace
}  // namespace weftline_clap
