// The two link ends: queue bounds, overflow marking, loads, host values with change bits.
#include "weftline_bridge/link.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "alloc_counter.hpp"

namespace weftline_bridge {
namespace {

using alloc_counter::allocations_during;

// Drives both ends of a bridge through their public calls and checks what crosses between them:
// events through the bounded queue, editor and host values through shared words, and tuning tables
// through swapped slots. Most tests run both ends on one thread, which makes the order of calls
// exact; one uses a second thread to look for torn tables. The helpers build defaults, record
// polled host values and count queued events.
constexpr std::size_t ROWS = 117;

std::vector<float> defaults(std::size_t rows = ROWS) {
  std::vector<float> d(rows);
  // Each row gets its own value, so a mixed-up row shows as a wrong number.
  for (std::size_t r = 0; r < rows; ++r) d[r] = 0.01f * static_cast<float>(r);
  return d;
}

struct Recorder final : HostValueSink {
  std::vector<std::pair<uint32_t, float>> calls;
  void changed(uint32_t row, float value) override { calls.emplace_back(row, value); }
};

// Counts by popping, so the queue is empty afterwards.
std::size_t drain(EngineEnd& end) {
  std::size_t n = 0;
  EngineEvent e;
  while (end.pop(e)) ++n;
  return n;
}

TEST(Link, BothEndsStartAtTheDefaults) {
  const auto d = defaults();
  Bridge b = bridge_with_frame(d, LINK_CAPACITY, 0);
  ASSERT_EQ(b.editor.rows(), ROWS);
  ASSERT_EQ(b.engine.rows(), ROWS);
  for (uint32_t r = 0; r < ROWS; ++r) {
    // With no load pending, seed answers from the engine end's own copy, while editor_value reads
    // the shared block; both must hold the defaults.
    EXPECT_EQ(b.engine.seed(r), d[r]);
    EXPECT_EQ(b.engine.editor_value(r), d[r]);
  }
  // Filling in the defaults does not count as a load.
  EXPECT_FALSE(b.engine.take_loaded());
  EXPECT_FALSE(b.engine.take_overflowed());
}

TEST(Link, QueueHoldsExactlyItsCapacityThenMarksOverflow) {
  Bridge b = bridge_with_frame(defaults(), LINK_CAPACITY, 0);
  for (uint32_t i = 0; i < LINK_CAPACITY; ++i)
    b.editor.send(ParamValue{static_cast<uint32_t>(i % ROWS), 0.5f});
  EXPECT_EQ(b.editor.dropped_events(), 0u);
  EXPECT_FALSE(b.engine.take_overflowed());

  // One event more than fits: the push fails, but send has already stored the value for row 7.
  b.editor.send(ParamValue{7, 0.25f});
  EXPECT_EQ(b.editor.dropped_events(), 1u);
  EXPECT_EQ(b.engine.editor_value(7), 0.25f) << "the dropped value still reaches the editor values";
  EXPECT_TRUE(b.engine.take_overflowed());
  EXPECT_FALSE(b.engine.take_overflowed()) << "taking clears the mark";
  // The extra event was dropped, not swapped for an older one.
  EXPECT_EQ(drain(b.engine), LINK_CAPACITY);
}

TEST(Link, EventsArriveInOrderUnchanged) {
  Bridge b = bridge_with_frame(defaults(), 8, 0);
  const std::vector<EngineEvent> sent{ParamValue{3, 0.5f}, GestureBegin{4}, GestureEnd{4},
                                      ParamValue{5, -1.0f}};
  for (const auto& e : sent) b.editor.send(e);
  std::vector<EngineEvent> got;
  EngineEvent e;
  while (b.engine.pop(e)) got.push_back(e);
  EXPECT_EQ(got, sent);
}

TEST(Link, DiscardEmptiesTheQueue) {
  Bridge b = bridge_with_frame(defaults(), 8, 0);
  for (int i = 0; i < 5; ++i) b.editor.send(GestureBegin{1});
  b.engine.discard_queued();
  EXPECT_EQ(drain(b.engine), 0u);
}

TEST(Link, LoadReplacesLeadingValuesAndSeedsUntilTaken) {
  Bridge b = bridge_with_frame(defaults(), LINK_CAPACITY, 0);
  b.engine.publish_host(2, 0.9f);
  EXPECT_EQ(b.engine.seed(2), 0.9f) << "without a load the audio side's own value seeds";

  // 200 values for 117 rows: load stops at the last row and ignores the rest.
  b.editor.load(std::vector<float>(200, 0.75f));
  // Row 2 is included: a pending load takes precedence over the 0.9 published above.
  for (uint32_t r = 0; r < ROWS; ++r) ASSERT_EQ(b.engine.seed(r), 0.75f);
  EXPECT_TRUE(b.engine.take_loaded()) << "seeding leaves the load pending";

  // A short load writes rows 0 and 1 only, so row 2 keeps 0.75.
  b.editor.load(std::vector<float>{0.1f, 0.2f});
  EXPECT_EQ(b.engine.editor_value(0), 0.1f);
  EXPECT_EQ(b.engine.editor_value(1), 0.2f);
  EXPECT_EQ(b.engine.editor_value(2), 0.75f) << "missing trailing values keep their old value";
}

TEST(Link, HostValuePublishedTwiceIsPolledOnceWithTheLatest) {
  Bridge b = bridge_with_frame(defaults(), LINK_CAPACITY, 0);
  b.engine.publish_host(3, 0.2f);
  // The row's change bit is already set, so this only overwrites the value.
  b.engine.publish_host(3, 0.4f);
  EXPECT_EQ(b.engine.current(3), 0.4f);
  Recorder first, second;
  b.editor.poll_host(first);
  // The first poll cleared the bits as it took them, which leaves nothing for this one.
  b.editor.poll_host(second);
  EXPECT_EQ(first.calls, (std::vector<std::pair<uint32_t, float>>{{3, 0.4f}}));
  EXPECT_TRUE(second.calls.empty());
}

TEST(Link, PollReportsAcrossWordsInAscendingRowOrder) {
  Bridge b = bridge_with_frame(defaults(), LINK_CAPACITY, 0);
  // Change bits sit in 64-bit words: rows 0, 3 and 63 in the first, 64 and 116 in the second.
  // Publishing out of order shows that the poll sets the order.
  for (uint32_t r : {116u, 64u, 3u, 63u, 0u}) b.engine.publish_host(r, static_cast<float>(r));
  b.engine.publish_host(ROWS, 1.0f);  // out of range: ignored
  Recorder rec;
  b.editor.poll_host(rec);
  EXPECT_EQ(rec.calls, (std::vector<std::pair<uint32_t, float>>{
                           {0, 0.0f}, {3, 3.0f}, {63, 63.0f}, {64, 64.0f}, {116, 116.0f}}));
}

TEST(Link, ParamValueForAnUnknownRowIsQueuedButTouchesNoValue) {
  Bridge b = bridge_with_frame(defaults(4), 8, 0);
  // Row 4 is the first one past a four-row link.
  b.editor.send(ParamValue{4, 1.0f});
  for (uint32_t r = 0; r < 4; ++r) EXPECT_EQ(b.engine.editor_value(r), defaults(4)[r]);
  EXPECT_EQ(drain(b.engine), 1u);
}

TEST(Link, AllocationCounterSeesAllocations) {
  // The static keeps the buffer in use after the lambda. Without this test, a counter stuck at 0
  // would let the allocation tests pass.
  static std::vector<float> kept;
  EXPECT_GT(allocations_during([] { kept = std::vector<float>(100); }), 0u);
}

TEST(Link, AudioSideAllocatesNothing) {
  Bridge b = bridge_with_frame(defaults(), LINK_CAPACITY, 0);
  // Queued before the measurement, so pop and discard_queued have real events to remove.
  for (int i = 0; i < 100; ++i) b.editor.send(ParamValue{1, 0.5f});
  b.editor.load(defaults());
  EXPECT_EQ(allocations_during([&] {
              b.engine.publish_host(5, 0.5f);
              (void)b.engine.take_loaded();
              (void)b.engine.take_overflowed();
              EngineEvent e;
              (void)b.engine.pop(e);
              b.engine.discard_queued();
              (void)b.engine.seed(3);
            }),
            0u);
}

KeyTuning tuning_of(double offset) {
  KeyTuning t;
  // Key k holds k + offset, so any single entry tells which table it came from.
  for (int k = 0; k < TUNED_KEYS; ++k) t.note[k] = k + offset;
  return t;
}

TEST(Link, TuningArrivesOnceAndTheLatestWins) {
  Bridge b = bridge_with_frame(defaults(), 16, 0);
  // Nothing has been sent, so there is no fresh mark to take and the engine's slot is off.
  EXPECT_FALSE(b.engine.take_tuning());
  EXPECT_EQ(b.engine.tuning(), nullptr);

  const KeyTuning first = tuning_of(0.25), second = tuning_of(-0.5);
  b.editor.send_tuning(&first);
  // Sent before any take, this replaces the first table, which the engine never sees.
  b.editor.send_tuning(&second);
  ASSERT_TRUE(b.engine.take_tuning());
  ASSERT_NE(b.engine.tuning(), nullptr);
  EXPECT_EQ(b.engine.tuning()->note, second.note);
  EXPECT_FALSE(b.engine.take_tuning());
  EXPECT_EQ(b.engine.tuning()->note, second.note) << "the taken table stays until the next take";

  b.editor.send_tuning(nullptr);
  // Sending null is an update too: the take succeeds and tuning() then returns null.
  ASSERT_TRUE(b.engine.take_tuning());
  EXPECT_EQ(b.engine.tuning(), nullptr);
}

TEST(Link, TakingATuningAllocatesNothing) {
  Bridge b = bridge_with_frame(defaults(), 16, 0);
  const KeyTuning t = tuning_of(0.1);
  // The table is copied into an existing slot, so the editor's side allocates nothing either.
  EXPECT_EQ(allocations_during([&] { b.editor.send_tuning(&t); }), 0u);
  EXPECT_EQ(allocations_during([&] {
              (void)b.engine.take_tuning();
              (void)b.engine.tuning();
            }),
            0u);
}

// A writer sending numbered tables while the reader takes them: every table read is whole (one
// number throughout) and the numbers never go back.
TEST(Link, TuningTablesCrossThreadsWhole) {
  Bridge b = bridge_with_frame(defaults(), 16, 0);
  constexpr int SENDS = 20000;
  std::atomic<bool> done{false};
  // Each end stays on one thread: the writer uses only the editor end, this thread only the engine
  // end.
  std::thread writer([&] {
    for (int i = 1; i <= SENDS; ++i) {
      const KeyTuning t = tuning_of(i);
      b.editor.send_tuning(&t);
    }
    done.store(true);
  });
  double last = 0.0;
  bool torn = false, backwards = false;
  auto check = [&] {
    if (!b.engine.take_tuning() || b.engine.tuning() == nullptr) return;
    const KeyTuning& t = *b.engine.tuning();
    const double n = t.note[0];
    // Key 0 gives the table's number n and key k must be k + n. Whole numbers of this size are
    // exact in a double, so the comparison needs no tolerance.
    for (int k = 0; k < TUNED_KEYS; ++k) torn |= t.note[k] != k + n;
    backwards |= n < last;
    last = n;
  };
  while (!done.load()) check();
  writer.join();
  // The writer may finish between a check and the loop test, so this takes a last table still
  // waiting. If there is none, last already holds the final number.
  check();
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
  EXPECT_EQ(last, SENDS);
}

TEST(Link, EndsMayBeDroppedInEitherOrder) {
  {
    Bridge b = bridge_with_frame(defaults(), 16, 0);
    EngineEnd engine = std::move(b.engine);
    { LinkEditorEnd ui = std::move(b.editor); }
    // The editor end is gone, but the engine end's shared pointer keeps the block alive.
    engine.publish_host(1, 0.5f);
    EXPECT_FALSE(engine.take_overflowed());
  }
  {
    Bridge b = bridge_with_frame(defaults(), 16, 0);
    LinkEditorEnd ui = std::move(b.editor);
    { EngineEnd engine = std::move(b.engine); }
    ui.send(ParamValue{1, 0.5f});
    Recorder rec;
    ui.poll_host(rec);
    EXPECT_TRUE(rec.calls.empty());
  }
}

}  // namespace
}  // namespace weftline_bridge
