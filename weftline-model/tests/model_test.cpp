// The parameter model: gestures, logged changes, undo/redo and host input.
#include "weftline_model/model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace weftline_model {
namespace {

// Three names give the positions 0 to 2, so a larger stored value clamps to 2.
constexpr std::string_view SHAPES[] = {"Saw", "Pulse", "Tri"};

// 0 Level (continuous 0..1, default 0.5), 1 Shape (choice, fractional default 1.4),
// 2 Sync (toggle), 3 Trim (continuous -24..12, default 0), 4 Drive (default above its maximum).
const std::array<ParamSpec, 5> SPECS = {
    ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f),
    ParamSpec::choice("Shape", SHAPES, 1.4f),
    ParamSpec::toggle("Sync", 0.0f),
    ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f),
    ParamSpec::continuous("Drive", 0.0f, 1.0f, 2.0f),
};
// These indices must follow the order of SPECS.
constexpr uint32_t LEVEL = 0, SHAPE = 1, SYNC = 2, TRIM = 3, DRIVE = 4;

using Kind = ModelEvent::Kind;

// Each test gets a fresh model and its own log reader. logged() advances that reader, so a test
// can call it and ignore the result to discard the events of its setup.
class ModelTest : public ::testing::Test {
 protected:
  // Everything logged since the previous call.
  std::vector<ModelEvent> logged() { return model.log().read(position); }

  // A complete user drag through the given values.
  void drag(uint32_t param, std::initializer_list<float> values) {
    // The begin and end around the values make them one gesture, and so at most one undo step.
    Edit edit = model.edit(EditSource::User);
    edit.begin(param);
    for (float v : values) edit.set(param, v);
    edit.end(param);
  }

  Model model{SPECS};
  uint64_t position = 0;
};

// Defaults go through the same clamping and rounding as later values: 1.4 becomes 1 for Shape and
// 2.0 becomes 1.0 for Drive. State 3 means idle; an open gesture holds its opener's EditSource
// instead. Building the model logs nothing.
TEST_F(ModelTest, StartsAtClampedRoundedDefaultsWithEveryGestureIdle) {
  EXPECT_EQ(model.values()[LEVEL], 0.5f);
  EXPECT_EQ(model.values()[SHAPE], 1.0f);
  EXPECT_EQ(model.values()[DRIVE], 1.0f);
  for (uint32_t p = 0; p < model.param_count(); ++p) EXPECT_EQ(model.gesture(p).state, 3);
  EXPECT_EQ(model.log().end(), 0u);
  EXPECT_EQ(model.undo_stack().limit(), 100u);
}

// The comparison with the stored value comes after clamping: 1.7 is stored as 1.0, so the
// following 1.0 is no change.
TEST_F(ModelTest, SetClampsRoundsAndLogsOnlyRealChanges) {
  Edit edit = model.edit(EditSource::User);
  edit.set(LEVEL, 1.7f);
  edit.set(LEVEL, 1.0f);  // already stored: no event
  edit.set(SHAPE, 1.5f);  // halves away from zero
  edit.set(TRIM, -30.0f);
  EXPECT_EQ(logged(), (std::vector<ModelEvent>{{Kind::Set, EditSource::User, LEVEL, 1.0f},
                                               {Kind::Set, EditSource::User, SHAPE, 2.0f},
                                               {Kind::Set, EditSource::User, TRIM, -24.0f}}));
  EXPECT_EQ(model.undo_stack().undo_count(), 0u) << "a set outside a gesture is no undo step";
}

// The log keeps each intermediate value for its readers, while the undo step depends only on the
// two ends. Here both are 0.5, so there is nothing to undo. Begin and End events carry 0.0 as
// their value.
TEST_F(ModelTest, DragBackToItsStartLogsButLeavesNoUndoStep) {
  drag(LEVEL, {0.7f, 0.5f});
  EXPECT_EQ(logged(), (std::vector<ModelEvent>{{Kind::Begin, EditSource::User, LEVEL, 0.0f},
                                               {Kind::Set, EditSource::User, LEVEL, 0.7f},
                                               {Kind::Set, EditSource::User, LEVEL, 0.5f},
                                               {Kind::End, EditSource::User, LEVEL, 0.0f}}));
  EXPECT_EQ(model.undo_stack().undo_count(), 0u);
}

// The second begin neither takes over the gesture nor restarts it. If the host became its owner,
// the user's drag would lose its undo step, because host gestures record none.
TEST_F(ModelTest, FirstOpenerKeepsTheGestureAndItsUndoRecord) {
  Edit user = model.edit(EditSource::User);
  Edit host = model.edit(EditSource::Host);
  user.begin(LEVEL);
  host.begin(LEVEL);
  EXPECT_EQ(model.gesture(LEVEL).state, static_cast<uint8_t>(EditSource::User));
  user.set(LEVEL, 0.8f);
  user.end(LEVEL);
  ASSERT_EQ(model.undo_stack().undo_count(), 1u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(LEVEL), 0.5f);
}

TEST_F(ModelTest, HostGestureIsNeverAnUndoStep) {
  Edit host = model.edit(EditSource::Host);
  host.begin(LEVEL);
  host.set(LEVEL, 0.9f);
  host.end(LEVEL);
  EXPECT_EQ(model.undo_stack().undo_count(), 0u);
}

// The host's 0.9 changes the current value but not the recorded start. The step therefore runs
// from 0.5 to 0.7, and 0.9 appears in neither direction.
TEST_F(ModelTest, HostValueDuringADragKeepsTheDragStart) {
  Edit user = model.edit(EditSource::User);
  user.begin(LEVEL);
  user.set(LEVEL, 0.6f);
  handle_host(model, HostValue{LEVEL, 0.9f});
  EXPECT_EQ(model.value(LEVEL), 0.9f);
  user.set(LEVEL, 0.7f);
  user.end(LEVEL);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(LEVEL), 0.5f) << "the step runs from the drag's start";
  ASSERT_TRUE(model.redo());
  EXPECT_EQ(model.value(LEVEL), 0.7f);
}

// A whole state differs from a single host value: it becomes the new baseline. The open drag's
// start moves from 0.5 to 0.2, so undo returns to the loaded value rather than one from before the
// load.
TEST_F(ModelTest, HostStateDuringADragRebasesItsStartAndClearsHistory) {
  // This gives the history a step, so the count of 0 below shows that it was cleared.
  drag(TRIM, {3.0f});
  Edit user = model.edit(EditSource::User);
  user.begin(LEVEL);
  user.set(LEVEL, 0.6f);
  handle_host(model, HostState{{{LEVEL, 0.2f}}});
  EXPECT_EQ(model.undo_stack().undo_count(), 0u);
  EXPECT_TRUE(model.gesture(LEVEL).open()) << "the drag survives the load";
  EXPECT_EQ(model.gesture(LEVEL).start, 0.2f);
  user.set(LEVEL, 0.8f);
  user.end(LEVEL);
  ASSERT_EQ(model.undo_stack().undo_count(), 1u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(LEVEL), 0.2f);
}

TEST_F(ModelTest, HostStateResetsMissingParametersAndSkipsBadPairs) {
  Edit user = model.edit(EditSource::User);
  // Moving the parameters away from their defaults first makes a reset visible: Level must return
  // from 0.25 to 0.5.
  for (uint32_t p = 0; p < model.param_count(); ++p) user.set(p, 0.25f);
  // Drops the setup's events, which have source User and would fail the check for Host below.
  logged();
  const float inf = std::numeric_limits<float>::infinity();
  // A skipped pair counts as absent. The NaN for SYNC leaves the earlier 1.0 in force, while LEVEL
  // has only an infinite value and so gets its default. Index 99 is ignored, and 9.0 for SHAPE is
  // finite, so it is kept and clamped to 2.
  handle_host(model, HostState{{{TRIM, 7.0f},
                                {SYNC, 1.0f},
                                {SYNC, std::nanf("")},
                                {LEVEL, inf},
                                {99, 0.3f},
                                {SHAPE, 9.0f}}});
  EXPECT_EQ(model.value(LEVEL), 0.5f) << "an infinite value is skipped: default";
  EXPECT_EQ(model.value(SHAPE), 2.0f) << "clamped when set";
  EXPECT_EQ(model.value(SYNC), 1.0f);
  EXPECT_EQ(model.value(TRIM), 7.0f);
  EXPECT_EQ(model.value(DRIVE), 1.0f) << "default, clamped when set";
  for (const ModelEvent& e : logged()) {
    EXPECT_EQ(e.kind, Kind::Set);
    EXPECT_EQ(e.source, EditSource::Host);
  }
}

TEST_F(ModelTest, HostValueForAnUnknownIndexIsIgnored) {
  // SPECS.size() is 5, the first index past the table. Host input with such an index is ignored,
  // whereas an Edit aborts on it.
  handle_host(model, HostValue{static_cast<uint32_t>(SPECS.size()), 0.5f});
  EXPECT_TRUE(logged().empty());
}

// The reset joins the gesture it finds open. The step runs from that gesture's start, 2, to the
// default, 1, so undo gives 2 and not the intermediate 0.
TEST_F(ModelTest, ResetIsOneStepToTheRoundedDefaultAndEndsAnOpenGesture) {
  Edit user = model.edit(EditSource::User);
  drag(SHAPE, {2.0f});
  user.begin(SHAPE);
  user.set(SHAPE, 0.0f);
  user.reset(SHAPE);
  EXPECT_EQ(model.value(SHAPE), 1.0f);
  EXPECT_FALSE(model.gesture(SHAPE).open());
  EXPECT_EQ(model.undo_stack().undo_count(), 2u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(SHAPE), 2.0f);
}

// The group holds 0.5 to 0.6 and 0.6 to 0.9. Undone backwards, Level goes to 0.6 and then 0.5;
// undone in forward order it would stop at 0.6. Redo replays forwards and ends at 0.9.
TEST_F(ModelTest, UndoOfAGroupReplaysChangesInReverse) {
  model.edit(EditSource::User).group([&](Edit& edit) {
    for (float v : {0.6f, 0.9f}) {
      edit.begin(LEVEL);
      edit.set(LEVEL, v);
      edit.end(LEVEL);
    }
    edit.reset(TRIM);  // no change: nothing recorded
  });
  ASSERT_EQ(model.undo_stack().undo_count(), 1u);
  logged();
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(LEVEL), 0.5f) << "the first change's from value wins";
  for (const ModelEvent& e : logged()) EXPECT_EQ(e.source, EditSource::Replay);
  EXPECT_EQ(model.undo_stack().undo_count(), 0u) << "replay records nothing";
  ASSERT_TRUE(model.redo());
  EXPECT_EQ(model.value(LEVEL), 0.9f);
}

// Groups belong to the model rather than to the Edit object, so drag(), which makes its own Edit,
// still records into the open one. After the inner group ends, the outer callback runs on without
// a group.
TEST_F(ModelTest, AnInnerGroupClosesTheOuterOne) {
  model.edit(EditSource::User).group([&](Edit& edit) {
    edit.group([&](Edit& inner) {
      drag(LEVEL, {0.6f});
      (void)inner;
    });
    drag(TRIM, {-6.0f});  // after the first end_group: a step of its own
  });
  EXPECT_EQ(model.undo_stack().undo_count(), 2u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.value(TRIM), 0.0f);
  EXPECT_EQ(model.value(LEVEL), 0.6f);
}

// The open gesture is on another parameter and has changed nothing, yet it blocks both directions.
// A refused call leaves the values and the history as they were.
TEST_F(ModelTest, UndoAndRedoAreRefusedWhileAGestureIsOpen) {
  drag(LEVEL, {0.8f});
  Edit user = model.edit(EditSource::User);
  user.begin(TRIM);
  EXPECT_FALSE(model.undo());
  EXPECT_EQ(model.value(LEVEL), 0.8f);
  user.end(TRIM);
  ASSERT_TRUE(model.undo());
  user.begin(TRIM);
  EXPECT_FALSE(model.redo());
  EXPECT_EQ(model.value(LEVEL), 0.5f);
}

TEST_F(ModelTest, NewGestureAfterUndoEndsRedo) {
  drag(LEVEL, {0.8f});
  ASSERT_TRUE(model.undo());
  drag(TRIM, {1.0f});
  EXPECT_FALSE(model.redo());
  EXPECT_EQ(model.value(LEVEL), 0.5f);
}

TEST_F(ModelTest, OnlyTheNewest100GesturesCanBeUndone) {
  // Odd drags end below zero and even ones at zero or above, so neighbouring values differ and
  // each drag leaves a step. They stay between -23 and 10, so nothing is clamped. The first drag
  // goes from 0 to -1.
  for (int i = 1; i <= 101; ++i) drag(TRIM, {static_cast<float>(i % 2 ? -i % 24 : i % 12)});
  int undone = 0;
  while (model.undo()) ++undone;
  EXPECT_EQ(undone, 100);
  // The step from 0 to -1 was pushed out by the 101st, so the undos stop at -1.
  EXPECT_NE(model.value(TRIM), 0.0f) << "the first gesture is no longer undoable";
  EXPECT_FALSE(model.undo());
}

// The expected values come from the spec itself, so the test holds whatever curve the spec uses.
TEST_F(ModelTest, NormalizedAccessGoesThroughTheSpec) {
  Edit edit = model.edit(EditSource::User);
  edit.set_normalized(TRIM, 0.5f);
  EXPECT_EQ(model.value(TRIM), SPECS[TRIM].denormalize(0.5f));
  EXPECT_EQ(edit.get_normalized(TRIM), SPECS[TRIM].normalize(model.value(TRIM)));
}

TEST_F(ModelTest, RequestsAreTakenWhole) {
  model.requests().push_back(OpenPanel{4});
  model.requests().push_back(MatchLevel{3, -12.0f, 1});
  // Taking returns the requests in the order they were queued and leaves the queue empty for the
  // next round.
  const auto taken = model.take_requests();
  EXPECT_EQ(taken, (std::vector<Request>{OpenPanel{4}, MatchLevel{3, -12.0f, 1}}));
  EXPECT_TRUE(model.requests().empty());
}

// EXPECT_DEATH runs its statement in a child process, so the abort leaves this model usable for
// the second check. Index 5 is the first invalid one.
TEST(ModelDeathTest, ParameterIndexOutsideTheTableAborts) {
  Model model{SPECS};
  EXPECT_DEATH(model.edit(EditSource::User).set(5, 0.0f), "parameter index 5 is outside");
  EXPECT_DEATH(model.edit(EditSource::User).begin(77), "outside the table of 5 parameters");
}

}  // namespace
}  // namespace weftline_model
