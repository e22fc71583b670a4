// The change log's independent readers and compaction; the undo stack's groups and limit.
#include <gtest/gtest.h>

#include <vector>

#include "weftline_model/log.hpp"
#include "weftline_model/undo.hpp"

namespace weftline_model {
namespace {

// Kind and source are fixed, so events in these tests differ only by parameter and value.
ModelEvent set_event(uint32_t param, float value) {
  return {ModelEvent::Kind::Set, EditSource::User, param, value};
}

// Positions count events since the log began and do not shift when old ones are dropped. Each
// reader owns its position, and read() advances it.
TEST(EventLog, ReadersReadIndependentlyAndCompactionKeepsWhatTheSlowestHasNotRead) {
  EventLog log;
  uint64_t engine = log.end(), view = log.end();
  log.append(set_event(0, 0.1f));
  log.append(set_event(1, 0.2f));

  EXPECT_EQ(log.read(engine), (std::vector<ModelEvent>{set_event(0, 0.1f), set_event(1, 0.2f)}));
  EXPECT_EQ(engine, 2u);
  EXPECT_TRUE(log.read(engine).empty()) << "nothing new";
  const uint64_t positions[] = {engine, view};
  // Compaction goes by the smallest position: min(2, 0) = 0 drops nothing here. Later min(2, 3) =
  // 2 drops events 0 and 1.
  log.compact(positions);
  EXPECT_EQ(log.size(), 2u) << "the view has read nothing yet";

  log.append(set_event(2, 0.3f));
  EXPECT_EQ(log.read(view).size(), 3u);
  log.append(set_event(3, 0.4f));
  const uint64_t after[] = {engine, view};
  log.compact(after);
  EXPECT_EQ(log.base(), 2u) << "the engine reader still misses event 2";
  EXPECT_EQ(log.read(engine), (std::vector<ModelEvent>{set_event(2, 0.3f), set_event(3, 0.4f)}));
  EXPECT_EQ(log.end(), 4u);
}

// Compacting to 3 leaves events 3 and 4. The stale reader at 1 is moved up to 3, misses events 1
// and 2 without an error, and ends at 5.
TEST(EventLog, APositionBeforeTheBaseStartsAtTheBase) {
  EventLog log;
  for (uint32_t i = 0; i < 5; ++i) log.append(set_event(i, 0.0f));
  const uint64_t read_three[] = {3};
  log.compact(read_three);
  uint64_t stale = 1;
  const auto events = log.read(stale);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].param, 3u);
  EXPECT_EQ(stale, 5u);
}

// The first end_group() closes the group however many times it was begun.
TEST(UndoStack, GroupsDoNotNest) {
  UndoStack undo;
  undo.begin_group();
  undo.begin_group();
  undo.record({1, 0.0f, 1.0f});
  undo.end_group();
  EXPECT_FALSE(undo.group_open());
  EXPECT_EQ(undo.undo_count(), 1u);
  undo.end_group();
  EXPECT_EQ(undo.undo_count(), 1u) << "a second end does nothing";
  undo.record({2, 0.0f, 1.0f});
  EXPECT_EQ(undo.undo_count(), 2u) << "outside a group a change is its own step";
}

TEST(UndoStack, EmptyGroupIsDropped) {
  UndoStack undo;
  undo.record({1, 0.0f, 1.0f});
  ASSERT_TRUE(undo.take_undo());
  undo.begin_group();
  undo.end_group();
  EXPECT_EQ(undo.undo_count(), 0u);
  EXPECT_EQ(undo.redo_count(), 1u) << "an empty group is no new step and keeps redo";
}

// With 101 steps recorded, step 0 falls out and step 100 is the newest. Undo and redo move a step
// between the two stacks.
TEST(UndoStack, KeepsTheNewestLimitStepsAndANewStepClearsRedo) {
  UndoStack undo;
  for (uint32_t i = 0; i < 101; ++i) undo.record({i, 0.0f, 1.0f});
  EXPECT_EQ(undo.undo_count(), UNDO_LIMIT);
  const auto newest = undo.take_undo();
  ASSERT_TRUE(newest);
  EXPECT_EQ((*newest)[0].param, 100u);
  EXPECT_EQ(undo.redo_count(), 1u);
  ASSERT_TRUE(undo.take_redo());
  EXPECT_EQ(undo.undo_count(), UNDO_LIMIT);
  ASSERT_TRUE(undo.take_undo());
  // One step was just undone, so this push brings the count back to exactly UNDO_LIMIT.
  undo.push(Group{{7, 0.0f, 1.0f}});
  EXPECT_EQ(undo.redo_count(), 0u);
  for (std::size_t i = 0; i < UNDO_LIMIT; ++i) ASSERT_TRUE(undo.take_undo());
  EXPECT_FALSE(undo.take_undo()) << "the first step was dropped";
}

// A load during a drag can thus forget old steps while the open group goes on collecting.
TEST(UndoStack, ClearingHistoryLeavesTheOpenGroup) {
  UndoStack undo;
  undo.record({1, 0.0f, 1.0f});
  undo.begin_group();
  undo.clear_history();
  EXPECT_EQ(undo.undo_count(), 0u);
  EXPECT_TRUE(undo.group_open());
}

}  // namespace
}  // namespace weftline_model
