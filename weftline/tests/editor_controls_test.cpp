// The editor state's controls with real bindings: control events reach the link as gestures, what
// each control displays (tabs with their selected flag), tabs, cursors and the factories.
#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "weftline_model/command_binding.hpp"
#include "weftline_model/param_binding.hpp"

namespace {

using namespace editor_fixture;
using weftline::EditorState;
using weftline_bridge::EngineEvent;
using weftline_bridge::GestureBegin;
using weftline_bridge::GestureEnd;
using weftline_bridge::ParamValue;
using weftline_core::CursorShape;
using Events = std::vector<EngineEvent>;

constexpr ControlId LEVEL_KNOB{0};
constexpr ControlId POWER{1};
constexpr ControlId GAIN_KNOB{2};
constexpr ControlId PROGRAM{3};
constexpr ControlId METER{4};
constexpr ControlId TAB{5};

// Bindings stand in the same order as CONTROLS, since position ties each one to its control. The
// numbers passed here are parameter indexes, not control ids: control 2 drives parameter 3.
std::vector<std::unique_ptr<weftline_model::Binding>> real_bindings() {
  std::vector<std::unique_ptr<weftline_model::Binding>> b;
  b.push_back(std::make_unique<weftline_model::ParamKnob>(0));
  b.push_back(std::make_unique<weftline_model::ParamToggle>(1));
  b.push_back(std::make_unique<weftline_model::ParamKnob>(3));
  b.push_back(std::make_unique<weftline_model::PresetButton>());
  b.push_back(std::make_unique<weftline_model::Unbound>());
  b.push_back(std::make_unique<weftline_model::TabButton>(1));
  return b;
}

class EditorControlsTest : public ::testing::Test {
 protected:
  EditorControlsTest()
      : linked(link()), state(LAYOUT, SPECS, real_bindings(), std::move(linked.ui)) {
    // Empties the queue so that a test's first drain() returns only what the test itself caused.
    drain(linked.engine);
  }
  // Declared before state because members are initialised in declaration order: link() has to run
  // before its ui end is moved out. The engine end stays here for the tests to read.
  Linked linked;
  EditorState state;
};

TEST_F(EditorControlsTest, AKnobDragReachesTheLinkAsOneGesture) {
  state.handle_control(LEVEL_KNOB, weftline_core::DragStart{{}, 20, 20});
  // Level runs from 0 to 1 and gains 0.25 for 50 of upward travel, so 0.5 becomes 0.75 here and
  // 1.0 after the next move.
  state.handle_control(LEVEL_KNOB, weftline_core::DragMove{{}, 0, -50, 20, -30});
  state.handle_control(LEVEL_KNOB, weftline_core::DragMove{{}, 0, -50, 20, -80});
  state.handle_control(LEVEL_KNOB, weftline_core::DragEnd{});
  EXPECT_EQ(drain(linked.engine),
            (Events{GestureBegin{0}, ParamValue{0, 0.75f}, ParamValue{0, 1.0f}, GestureEnd{0}}));
  EXPECT_TRUE(state.session().modified);
  EXPECT_TRUE(state.take_needs_host_flush());
  // One undo goes back past both moves to 0.5, so the whole drag is a single step.
  ASSERT_TRUE(state.undo());
  EXPECT_EQ(state.model().value(0), 0.5f);
  state.handle_control(ControlId{99}, weftline_core::Click{{}, 2});  // no such control: dropped
}

TEST_F(EditorControlsTest, DisplayIsTheBindingsWithTheTabsSelectedFlag) {
  EXPECT_EQ(state.display(LEVEL_KNOB).value, 0.5f);
  // Displayed values are fractions of the range: a gain of 1 in 0 to 4 shows as 0.25.
  EXPECT_EQ(state.display(GAIN_KNOB).value, 0.25f);
  EXPECT_EQ(state.display(TAB).selected, 1);
  EXPECT_EQ(state.display(TAB).value, 0.0f);
  state.handle_control(POWER, weftline_core::Click{{}, 1});
  EXPECT_EQ(state.display(TAB).value, 1.0f);  // lit by the page's switch
  // The tab stands for page 0 of group 0, so showing page 2 clears its flag.
  state.show_page(0, 2);
  EXPECT_EQ(state.display(TAB).selected, 0);
  EXPECT_EQ(state.display(ControlId{200}), weftline_core::ControlState{});
}

TEST_F(EditorControlsTest, ATabPressQueuesShowTabWhichShowsItsPage) {
  // Starts away from the tab's page 0, otherwise the page check below would hold even if
  // show_tab() did nothing. The press yields a request, which the test carries out by calling
  // show_tab() itself.
  state.show_page(0, 1);
  state.handle_control(TAB, weftline_core::Press{{}, 410, 275, 0, 0});
  const auto requests = state.take_requests();
  ASSERT_EQ(requests, (std::vector<weftline_model::Request>{weftline_model::ShowTab{TAB.value}}));
  EXPECT_TRUE(state.take_requests().empty());
  EXPECT_TRUE(state.show_tab(TAB));
  EXPECT_EQ(state.pages()[0], 0);
  EXPECT_FALSE(state.show_tab(LEVEL_KNOB));
  EXPECT_FALSE(state.show_tab(ControlId{999}));
}

TEST_F(EditorControlsTest, CursorsFollowTheControlKind) {
  EXPECT_EQ(state.cursor(LEVEL_KNOB), CursorShape::ResizeUpDown);
  EXPECT_EQ(state.cursor(POWER), CursorShape::Hand);
  EXPECT_EQ(state.cursor(PROGRAM), CursorShape::Hand);
  EXPECT_EQ(state.cursor(METER), CursorShape::Arrow);
  EXPECT_EQ(state.cursor(ControlId{999}), CursorShape::Arrow);
}

TEST_F(EditorControlsTest, TheLastFactorySetForAControlWins) {
  EXPECT_EQ(state.panel_factory(POWER), nullptr);
  int first = 0;
  int second = 0;
  state.set_widget(METER, [&](const weftline::SharedCell<EditorState>&) {
    ++first;
    return std::shared_ptr<weftline::EditorWidget>();
  });
  state.set_widget(METER, [&](const weftline::SharedCell<EditorState>&) {
    ++second;
    return std::shared_ptr<weftline::EditorWidget>();
  });
  // The factories take a shared cell, so a separate state is wrapped just to make the call; both
  // lambdas ignore it.
  const weftline::SharedCell<EditorState> cell(
      EditorState(LAYOUT, SPECS, real_bindings(), link().ui));
  ASSERT_NE(state.widget_factory(METER), nullptr);
  (*state.widget_factory(METER))(cell);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(state.widget_factory(POWER), nullptr);
  // A null factory still counts as set: the returned pointer tells whether the control has an
  // entry, not whether that entry can be called.
  state.set_panel(POWER, nullptr);
  EXPECT_NE(state.panel_factory(POWER), nullptr);
}

TEST_F(EditorControlsTest, DescribeUsesTheBindingThenTheFirstParameter) {
  // The wheel takes Level from 0.5 to the top of its range, which the tooltip then shows.
  state.handle_control(LEVEL_KNOB, weftline_core::Wheel{{}, 0, 50});
  EXPECT_EQ(state.describe(LEVEL_KNOB), "Level  1");
  EXPECT_EQ(state.describe(PROGRAM), std::nullopt);
  EXPECT_EQ(state.describe(ControlId{999}), std::nullopt);
}

}  // namespace
