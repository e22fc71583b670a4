// The editor state: construction checks, the engine flush, host input, pump, undo through the
// link, pages, tooltips and level matching.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor_fixture.hpp"
#include "weftline_presets/memory_store.hpp"

namespace {

using namespace editor_fixture;
using weftline::EditorState;
using weftline_bridge::EngineEvent;
using weftline_bridge::GestureBegin;
using weftline_bridge::GestureEnd;
using weftline_bridge::ParamValue;
using Events = std::vector<EngineEvent>;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : linked(link()), state(LAYOUT, SPECS, bindings(), std::move(linked.ui)) {
    drain(linked.engine);  // the pages announced at construction
  }

  // A user drag of `param` through `values`.
  void drag(uint32_t param, std::initializer_list<float> values) {
    // Begin, values and end are made inside one edit() call, so the flush sees a complete gesture.
    // An empty list of values gives a begin directly followed by an end.
    state.edit([&](weftline_model::Edit& e) {
      e.begin(param);
      for (float v : values) e.set(param, v);
      e.end(param);
    });
  }

  // Must precede state, whose initialiser moves linked.ui; members are initialised in declaration
  // order.
  Linked linked;
  EditorState state;
};

TEST(EditorConstruction, StartsOnPageZeroOfEveryGroupAndSendsNothing) {
  // Builds its own link instead of using EditorTest, whose constructor drains the queue and would
  // hide anything sent during construction.
  Linked linked = link();
  EditorState state(LAYOUT, SPECS, bindings(), std::move(linked.ui));
  EXPECT_TRUE(drain(linked.engine).empty());
  EXPECT_EQ(state.pages().size(), 2u);
  EXPECT_FALSE(state.needs_host_flush());
  EXPECT_EQ(state.controls_of(0).size(), 2u);  // the level knob, then the knob showing both
  EXPECT_EQ(state.controls_of(0)[1], ControlId{2});
  // No binding names parameter 2, so its list of controls is empty.
  EXPECT_TRUE(state.controls_of(2).empty());
}

// EXPECT_DEATH runs its block in a child process and matches the text against stderr as a regular
// expression, which is why the parentheses in the last message are escaped. Each block spoils one
// thing in an otherwise valid table: five bindings for six controls, an index past the four
// parameters, or a display-only binding on a knob.
TEST(EditorConstructionDeathTest, StopsOnTableDefectsNamingTheControl) {
  EXPECT_DEATH(
      {
        auto b = bindings();
        b.pop_back();
        EditorState(LAYOUT, SPECS, std::move(b), link().ui);
      },
      "one binding per control is required");
  EXPECT_DEATH(
      {
        auto b = bindings();
        b[2] = std::make_unique<ParamsBinding>(std::vector<uint32_t>{9});
        EditorState(LAYOUT, SPECS, std::move(b), link().ui);
      },
      "control \"knob.both\" is bound to param 9 but the param table has only 4 entries");
  EXPECT_DEATH(
      {
        auto b = bindings();
        b[0] = std::make_unique<weftline_model::Unbound>();
        EditorState(LAYOUT, SPECS, std::move(b), link().ui);
      },
      "control \"knob.level\" is a knob but is bound with Unbound, which binds only display "
      "controls \\(scope, meter, canvas\\). Use the knob's own binding");
}

TEST_F(EditorTest, UserDragGoesToTheLinkAndMarksThePresetModified) {
  drag(0, {0.6f, 0.7f});
  EXPECT_EQ(drain(linked.engine),
            (Events{GestureBegin{0}, ParamValue{0, 0.6f}, ParamValue{0, 0.7f}, GestureEnd{0}}));
  EXPECT_TRUE(state.session().modified);
  // take_needs_host_flush() returns the flag and clears it, so the check on the next line finds it
  // down.
  EXPECT_TRUE(state.take_needs_host_flush());
  EXPECT_FALSE(state.needs_host_flush());
  EXPECT_EQ(state.model().log().size(), 0u);  // compacted: no view is reading
}

TEST_F(EditorTest, ValuesAppliedWhileLoadingDoNotMarkModified) {
  // The loading flag only keeps the session from being marked as modified; the value still goes to
  // the link and still asks for a host flush.
  state.session().loading = true;
  drag(3, {2.0f});
  state.session().loading = false;
  EXPECT_FALSE(state.session().modified);
  EXPECT_TRUE(state.needs_host_flush());
  // A gesture that does not move the value still travels, but changes nothing.
  drag(1, {});
  // The queue still holds the Gain drag from above, so only the last event is compared.
  EXPECT_EQ(drain(linked.engine).back(), EngineEvent{GestureEnd{1}});
  EXPECT_FALSE(state.session().modified);
}

TEST_F(EditorTest, OpenViewKeepsTheLogUntilItHasRead) {
  state.open_view();
  drag(0, {0.9f});
  // The three entries are the begin, the value and the end. They stay because an open view has yet
  // to read them.
  EXPECT_EQ(state.model().log().size(), 3u);
  // Bound by reference so that read() works on the view's own position, not on a copy. It is not
  // used after close_view().
  auto& position = *state.view_position();
  EXPECT_EQ(state.model().log().read(position).size(), 3u);
  state.close_view();
  drag(0, {0.1f});
  EXPECT_EQ(state.model().log().size(), 0u);
}

TEST_F(EditorTest, HostValuesArePumpedIntoTheModelAndNotSentBack) {
  linked.engine.publish_host(0, 0.25f);
  linked.engine.publish_host(3, 3.0f);
  linked.engine.publish_host(0, 0.125f);  // the newer value wins
  // Counts parameters, not calls: three values were published, but two of them were for parameter
  // 0.
  EXPECT_EQ(state.pump(), 2u);
  EXPECT_EQ(state.model().value(0), 0.125f);
  EXPECT_EQ(state.model().value(3), 3.0f);
  // Sending a host value back would make it look like a user edit, so pumping leaves the queue,
  // the flush flag, the modified mark and the undo history alone.
  EXPECT_TRUE(drain(linked.engine).empty());
  EXPECT_FALSE(state.needs_host_flush());
  EXPECT_FALSE(state.session().modified);
  EXPECT_EQ(state.model().undo_stack().undo_count(), 0u);
  EXPECT_EQ(state.pump(), 0u);
}

TEST_F(EditorTest, HostStateLoadsTheLinkAsAWhole) {
  // Moves Level off its default so that the load has something to reset, then clears the queue and
  // the flag so that the later checks see only what the load did.
  drag(0, {0.9f});
  drain(linked.engine);
  state.take_needs_host_flush();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One usable pair and two that are dropped: NaN leaves parameter 1 at its default of 0, and
  // index 7 lies outside the table of four.
  state.handle_host(weftline_model::HostState{{{3, 2.5f}, {1, nan}, {7, 1.0f}}});
  EXPECT_TRUE(drain(linked.engine).empty());  // no individual values
  ASSERT_TRUE(linked.engine.take_loaded());
  const std::vector<float> expected = {0.5f, 0.0f, 0.0f, 2.5f};  // the rest back to defaults
  for (uint32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(state.model().value(r), expected[r]) << r;
    // The engine end must agree with the model on every value, although no single ParamValue was
    // queued.
    EXPECT_EQ(linked.engine.editor_value(r), expected[r]) << r;
  }
  EXPECT_TRUE(state.needs_host_flush());
  EXPECT_FALSE(state.undo());  // the load cleared the history
}

TEST_F(EditorTest, UndoAndRedoTravelThroughTheLink) {
  drag(3, {2.0f});
  drain(linked.engine);
  state.take_needs_host_flush();
  EXPECT_TRUE(state.undo());
  // Undo is sent as a complete gesture carrying the old value, here Gain's default of 1, so the
  // receiving end sees it like any other edit.
  EXPECT_EQ(drain(linked.engine), (Events{GestureBegin{3}, ParamValue{3, 1.0f}, GestureEnd{3}}));
  EXPECT_TRUE(state.take_needs_host_flush());
  EXPECT_TRUE(state.redo());
  EXPECT_EQ(drain(linked.engine), (Events{GestureBegin{3}, ParamValue{3, 2.0f}, GestureEnd{3}}));
  EXPECT_FALSE(state.redo());
  // A redo with nothing left to redo must not leave an empty gesture in the queue.
  EXPECT_TRUE(drain(linked.engine).empty());
}

TEST_F(EditorTest, ShowPageMarksOnlyChanges) {
  state.show_page(0, 2);
  EXPECT_TRUE(state.take_pages_changed());
  // The flag was taken above, so it would be raised again only by a real change; page 2 is already
  // shown.
  state.show_page(0, 2);
  EXPECT_FALSE(state.take_pages_changed());
  EXPECT_EQ(state.pages()[0], 2);
  // Group 1 has two pages, so 1 is its last valid page number.
  EXPECT_DEATH(state.show_page(1, 2), "page group mod has no page 2");
}

TEST_F(EditorTest, DescribesControls) {
  EXPECT_EQ(state.describe(ControlId{0}), "Level  " + SPECS[0].format(0.5f));
  EXPECT_EQ(state.describe(ControlId{1}), "Power switch");  // the binding's own text
  EXPECT_EQ(state.describe(ControlId{2}), "Gain  1.00 x");  // the first of its params, formatted
  EXPECT_EQ(state.describe(ControlId{3}), std::nullopt);    // program field without a comment
  state.session().comment = "warm pad";
  EXPECT_EQ(state.describe(ControlId{3}), "warm pad");
  EXPECT_EQ(state.describe(ControlId{4}), std::nullopt);
}

// The gain that brings the louder of two peaks to a target level is 10^(dB/20) divided by that
// peak, limited to the parameter's range. At 0 dB a peak of 0.25 gives 4, and 0.05 gives 20, which
// is cut to 4.
TEST_F(EditorTest, MatchLevelSetsTheGainAsOneUndoStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    unsigned source;
    std::array<float, 2> peaks;
    uint32_t param;
    bool changes;
    float gain;
  };
  // The rows with a wrong source or parameter use a usable peak of 0.5, so that the wrong index
  // alone is what refuses them. In rows without a change the gain column is not read.
  const std::vector<Case> cases = {
      {1, {0.5f, 0.25f}, 3, true, 2.0f},     // 0 dB over a peak of 0.5: twice the gain
      {1, {nan, 0.25f}, 3, true, 4.0f},      // NaN gives way to the other value
      {1, {0.001f, 0.001f}, 3, false, 0.0f}, // too quiet to go by
      {1, {nan, nan}, 3, false, 0.0f},
      {4, {0.5f, 0.5f}, 3, false, 0.0f},     // not an engine meter slot
      {1, {0.5f, 0.5f}, 4, false, 0.0f},     // not a parameter
      {1, {0.05f, 0.0f}, 3, true, 4.0f},     // 20 clamped to the range
  };
  for (const Case& c : cases) {
    // Without this reset the undo count and the starting gain would carry over from the row
    // before.
    state.handle_host(weftline_model::HostState{});  // defaults, empty history
    drain(linked.engine);
    state.live().engine_peaks[1] = c.peaks;
    const float before = state.model().value(3);
    EXPECT_EQ(state.match_level(c.source, c.param, 0.0f), c.changes) << c.peaks[0];
    EXPECT_FLOAT_EQ(state.model().value(3), c.changes ? c.gain : before) << c.peaks[0];
    EXPECT_EQ(state.model().undo_stack().undo_count(), c.changes ? 1u : 0u);
    // A change travels as begin, value and end; a refusal sends nothing.
    EXPECT_EQ(drain(linked.engine).size(), c.changes ? 3u : 0u);
  }
  // The last row left the gain at 4, yet -6 dB over a peak of 1 gives 10^(-6/20), about 0.501. The
  // old gain therefore does not enter the result.
  state.live().engine_peaks[0] = {1.0f, 1.0f};
  EXPECT_TRUE(state.match_level(0, 3, -6.0f));
  EXPECT_NEAR(state.model().value(3), 0.501f, 1e-3f);
}

}  // namespace
