// The editor view driven with scripted raw input: what reaches the model, what is repainted, the
// tooltip, panels and pages.
#include <gtest/gtest.h>

#include "view_fixture.hpp"
#include "weftline/tooltip.hpp"

namespace {

using namespace view_fixture;
using weftline_core::CursorShape;

// The rectangle has to fit whole into a single allowed one; spanning two that touch does not
// count. An empty list allows nothing.
bool inside_any(const PixelRect& r, const std::vector<PixelRect>& allowed) {
  for (const PixelRect& a : allowed) {
    if (a.contains(r)) return true;
  }
  return false;
}

// Pixels that differ between two frames outside every allowed rectangle.
int changed_outside(const weftline_core::Pixmap& before, const weftline_core::Pixmap& after,
                    const std::vector<PixelRect>& allowed) {
  // The size comes from after, so before must be at least as large. With an empty allowed list
  // this counts each pixel that differs, which the tests use to show that something did change.
  int n = 0;
  for (int32_t y = 0; y < after.height(); ++y) {
    for (int32_t x = 0; x < after.width(); ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      if (!inside_any({x, y, 1, 1}, allowed)) ++n;
    }
  }
  return n;
}

class ViewAtScale : public ViewTest, public ::testing::WithParamInterface<float> {
 protected:
  // Replaces the fixture's build at scale 1, so the view and its first frame are made once, at the
  // scale under test.
  void SetUp() override { build(GetParam()); }
};

TEST_P(ViewAtScale, KnobDragEditsAndRepaintsOnlyTheKnobAndItsTip) {
  const auto [x, y] = centre(KNOB);
  // Parameter 3 is the one the fixture's bindings give to KNOB.
  const float before = state().model().value(3);
  input(RawEvent::press(0, x, y));
  // Paints whatever the press itself changed, so that the loop below sees the effects of the moves
  // alone.
  render();
  std::optional<std::string> last_text;
  for (int step = 1; step <= 4; ++step) {
    // render() paints into frame in place, so the earlier picture has to be cloned before the
    // move.
    const weftline_core::Pixmap old = frame.clone();
    std::vector<PixelRect> allowed = {pixels(KNOB)};
    // The pointer goes up 10 units a step from the knob's centre at y 25, so by step 3 it is at
    // -5, above the editor. The drag must go on there.
    input(RawEvent::move(step * 10.0, x, y - 10.0f * step));
    ASSERT_TRUE(view->tip()) << "a drag pins the tooltip to the knob";
    EXPECT_EQ(view->tip()->control, KNOB);
    EXPECT_EQ(view->tip()->text, state().describe(KNOB));
    EXPECT_NE(view->tip()->text, last_text) << "the tooltip follows the value";
    last_text = view->tip()->text;
    // The tip sits below the knob, centred: all it may cover lies in this band.
    const Rect& k = CONTROLS[KNOB.value].rect;
    // The knob covers x and y from 10 to 40, which puts its centre at x 25 and makes this band x 0
    // to 120, y 40 to 70.
    allowed.push_back(pixels(Rect{0, k.y + k.h, 120, 30}));
    const std::vector<PixelRect> painted = render();
    ASSERT_FALSE(painted.empty());
    for (const PixelRect& r : painted) {
      EXPECT_TRUE(inside_any(r, allowed)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    // The rectangles above are what the view reports; this compares the pixels themselves, so
    // painting outside the reported areas is caught as well.
    EXPECT_EQ(changed_outside(old, frame, allowed), 0);
  }
  input(RawEvent::release(50, x, y - 40));
  EXPECT_GT(state().model().value(3), before);
  EXPECT_FALSE(view->tip()) << "the drag ended and the pointer never rested";
}

TEST_P(ViewAtScale, HostAutomationRepaintsExactlyTheBoundControlsWithoutUndo) {
  // Published on the engine's end of the link; the model has the value once the tick has picked it
  // up.
  engine->publish_host(1, 1.0f);  // Power: the toggle and the button show it
  tick(100);
  EXPECT_FLOAT_EQ(state().model().value(1), 1.0f);
  const std::vector<PixelRect> painted = render();
  // Two rectangles, and each bound control found among them below, leaves no room for a third or
  // for a merged one.
  EXPECT_EQ(painted.size(), 2u);
  for (ControlId c : {TOGGLE, BUTTON}) {
    EXPECT_NE(std::find(painted.begin(), painted.end(), pixels(c)), painted.end());
  }
  EXPECT_FALSE(state().undo()) << "host changes are not undo steps";
}

TEST_P(ViewAtScale, ChangingTheScaleDropsTheTipAndRepaintsEverything) {
  const auto [x, y] = centre(KNOB);
  input(RawEvent::move(0, x, y));
  tick(600);  // the pointer rested: the tooltip shows
  ASSERT_TRUE(view->tip());
  render();
  // Scale 1 becomes 1.5 and scale 2 becomes 3.
  view->set_scale(GetParam() * 1.5f);
  EXPECT_FALSE(view->tip());
  const auto [w, h] = view->frame_size();
  // The frame size follows the scale, so the old pixmap no longer fits and a new, still unpainted
  // one takes its place. That is why a single rectangle over the whole frame is expected.
  frame = weftline_core::Pixmap(w, h);
  const std::vector<PixelRect> painted = render();
  EXPECT_EQ(painted, (std::vector<PixelRect>{{0, 0, w, h}}));
  EXPECT_FALSE(view->tip());
}

TEST_P(ViewAtScale, AHostsIndicationPaintsInsideItsControlOnly) {
  using Automation = weftline::Indication::Automation;
  // The plain knob is kept for two uses: to measure what the indication changes, and to check at
  // the end that removing it leaves no trace.
  const weftline_core::Pixmap plain = frame.clone();
  weftline::Indication recording;
  recording.mapped = true;
  recording.automation = Automation::Recording;
  state().host_ui().set_indication(3, recording);
  state().host_ui().set_indication(99, recording);  // no such parameter: ignored
  std::vector<PixelRect> painted = render();
  ASSERT_FALSE(painted.empty());
  for (const PixelRect& r : painted) EXPECT_TRUE(inside_any(r, {pixels(KNOB)}));
  EXPECT_EQ(changed_outside(plain, frame, {pixels(KNOB)}), 0);
  EXPECT_GT(changed_outside(plain, frame, {}), 0) << "the ring and the mark show";
  // Writes the frame to the test's temporary directory for looking at; nothing compares it. Scale
  // 1 gives indication_10.png and scale 2 gives indication_20.png.
  weftline_core::write_png(frame, ::testing::TempDir() + "indication_" +
                                      std::to_string(static_cast<int>(GetParam() * 10)) + ".png");

  // The second indication is compared with the first rather than with the plain knob, so the check
  // fails if the old ring and mark simply stay.
  const weftline_core::Pixmap marked = frame.clone();
  weftline::Indication playing;
  playing.automation = Automation::Playing;
  playing.automation_colour = weftline_core::rgb8(10, 200, 250);
  state().host_ui().set_indication(3, playing);
  painted = render();
  for (const PixelRect& r : painted) EXPECT_TRUE(inside_any(r, {pixels(KNOB)}));
  EXPECT_GT(changed_outside(marked, frame, {}), 0) << "the host's colour, and no mark";
  // A default indication takes the host's marking away again.
  state().host_ui().set_indication(3, {});
  render();
  EXPECT_EQ(changed_outside(plain, frame, {}), 0) << "back to the plain knob";
  EXPECT_TRUE(render().empty()) << "nothing more to paint";
}

// Runs each test of ViewAtScale at both scales, so rounding to physical pixels is exercised at
// more than one size.
INSTANTIATE_TEST_SUITE_P(Scales, ViewAtScale, ::testing::Values(1.0f, 2.0f));

TEST_F(ViewTest, NothingIsPaintedWhenNothingChanged) {
  // The fixture's build() has already painted the first frame, so anything reported here would be
  // needless work.
  tick(16);
  EXPECT_TRUE(render().empty());
  input(RawEvent::move(20, 600, 20));  // over no control
  tick(40);
  EXPECT_TRUE(render().empty());
}

TEST_F(ViewTest, HoverAndDwellShowTheTooltipNextToTheControl) {
  const auto [x, y] = centre(TOGGLE);
  input(RawEvent::move(0, x, y));
  // The move at 0 starts the rest: 300 ms is too short for the tooltip and 600 ms is enough.
  tick(300);
  EXPECT_FALSE(view->tip()) << "not rested long enough";
  tick(600);
  ASSERT_TRUE(view->tip());
  EXPECT_EQ(view->tip()->text, "Power  Off");  // the toggle's parameter and its value
  const std::vector<PixelRect> painted = render();
  EXPECT_FALSE(painted.empty());
  // One unit to the right is still over the toggle, which spans x 100 to 117 with its centre at
  // 108.5. The tip goes because of the input, not because the pointer left.
  input(RawEvent::move(610, x + 1, y));  // any input takes it down
  EXPECT_FALSE(view->tip());
}

TEST_F(ViewTest, TabsShowTheirPages) {
  click(TAB_1, 0);
  // The page is kept in the state and shown by the compositor, so both are asked: a click that
  // reached just one would leave the saved page and the picture apart.
  EXPECT_EQ(state().pages()[0], 1);
  EXPECT_EQ(view->compositor().shown_page(0), 1);
  const std::vector<PixelRect> painted = render();
  // Both tabs have to repaint, the old one to lose its selected look and the new one to gain it.
  for (ControlId tab : {TAB_0, TAB_1}) {
    EXPECT_TRUE(inside_any(pixels(tab), painted)) << tab.value;
  }
  EXPECT_TRUE(inside_any(pixels(GROUPS[0].rect), painted));
}

TEST_F(ViewTest, AButtonOpensItsPanelAndAPressOutsideClosesItWithoutReachingTheFaceplate) {
  click(BUTTON, 0);
  ASSERT_EQ(view->panel_count(), 1u);
  EXPECT_TRUE(view->takes_text());
  render();
  const auto [x, y] = centre(KNOB);
  // Read before the press so that the end of the test can show that the knob did not move.
  const float gain = state().model().value(3);
  const Rect panel_rect = opened->rect();  // the press below closes and frees the panel
  // The knob's centre at (25, 25) is well outside the panel, which starts at (200, 100). This
  // press would start a drag if it were passed on.
  input(RawEvent::press(100, x, y));
  EXPECT_EQ(view->panel_count(), 0u);
  EXPECT_FALSE(view->recognizer().active()) << "the press stayed with the panel";
  // The rest of the gesture arrives with the panel already gone. It must not be taken for a knob
  // drag that began without a press.
  input(RawEvent::move(110, x, y - 50));
  input(RawEvent::release(120, x, y - 50));
  EXPECT_EQ(state().model().value(3), gain);
  EXPECT_FALSE(view->takes_text());
  EXPECT_TRUE(inside_any(pixels(panel_rect), render())) << "the panel's area repaints";
}

TEST_F(ViewTest, ThePanelTakesTheInputInsideItAndEscapeClosesTheTopPanel) {
  click(BUTTON, 0);
  ASSERT_EQ(view->panel_count(), 1u);
  TestPanel* first = opened;
  // The scripted reply to the next input opens a second panel on top of the first, so one press
  // gives a stack of two.
  first->next = weftline::Reply::push(std::make_unique<TestPanel>(Rect{250, 150, 80, 40}));
  input(RawEvent::press(10, 300, 120));
  // A single Press also shows that the click on the button, which opened the panel, left none of
  // its own events in it.
  EXPECT_EQ(first->inputs, (std::vector{weftline_core::RawKind::Press}));
  ASSERT_EQ(view->panel_count(), 2u);
  input(RawEvent::key_named(20, "Escape", true));
  EXPECT_EQ(view->panel_count(), 1u);
  input(RawEvent::key_named(30, "Escape", false));
  EXPECT_EQ(view->panel_count(), 1u) << "the release of Escape closes nothing more";
  EXPECT_EQ(first->inputs.size(), 1u) << "Escape is the view's, not the panel's";
  // This closes the first panel and frees it, so first must not be used from here on.
  input(RawEvent::key_named(40, "Escape", true));
  EXPECT_EQ(view->panel_count(), 0u);
}

TEST_F(ViewTest, TheKeysTheViewTakesFromTheHost) {
  const weftline_core::Modifiers none, ctrl{.control = true}, ctrl_shift{.shift = true, .control = true},
      ctrl_alt{.alt = true, .control = true};
  struct Case {
    const char* key;
    weftline_core::Modifiers modifiers;
    bool faceplate, list, text;  // taken with no panel, a panel of keys only, a text panel
  };
  // Undo and redo match their modifiers exactly: adding Alt to Ctrl+Z, or Shift to Ctrl+Y, leaves
  // the key to the host unless a text panel is open.
  const Case cases[] = {
      {"a", none, false, false, true},          {"Escape", none, false, true, true},
      {"Enter", none, false, true, true},       {"ArrowDown", none, false, true, true},
      {"z", ctrl, true, true, true},            {"Z", ctrl_shift, true, true, true},
      {"y", ctrl, true, true, true},            {"z", ctrl_alt, false, false, true},
      {"y", ctrl_shift, false, false, true},
  };
  const auto taken = [&](const Case& c) {
    // wants_key only asks and delivers nothing, so the list can be run three times and its Escape
    // does not close the panel.
    return view->wants_key(RawEvent::key_named(0, c.key, true, c.modifiers));
  };
  for (const Case& c : cases) EXPECT_EQ(taken(c), c.faceplate) << c.key << " with no panel";
  click(BUTTON, 0);
  ASSERT_EQ(view->panel_count(), 1u);
  // The same open panel serves both remaining columns: the flag changes what its takes_text()
  // answers.
  opened->text = false;
  for (const Case& c : cases) EXPECT_EQ(taken(c), c.list) << c.key << " with a panel of keys";
  opened->text = true;
  for (const Case& c : cases) EXPECT_EQ(taken(c), c.text) << c.key << " with a text panel";
}

TEST_F(ViewTest, ControlZUndoesAndControlShiftZOrYRedoesOneGestureAtATime) {
  const auto [x, y] = centre(KNOB);
  const float start = state().model().value(3);
  // Press, move and release make up one gesture, which a single undo has to take back whole.
  input(RawEvent::press(0, x, y));
  input(RawEvent::move(10, x, y - 30));
  input(RawEvent::release(20, x, y - 30));
  const float dragged = state().model().value(3);
  ASSERT_NE(dragged, start);
  const auto chord = [&](double t, const char* key, weftline_core::Modifiers m) {
    input(RawEvent::key_named(t, key, true, m));
    // The release of the key is sent too, so a view that acted on both halves of the keystroke
    // would undo twice and fail.
    input(RawEvent::key_named(t + 1, key, false, m));
  };
  chord(30, "z", {.control = true});
  EXPECT_EQ(state().model().value(3), start);
  // With Shift held the key arrives as an upper-case "Z", so the redo has to be recognised in that
  // form.
  chord(40, "Z", {.shift = true, .control = true});
  EXPECT_EQ(state().model().value(3), dragged);
  // Undoes once more so that Ctrl+Y has something to redo.
  chord(50, "z", {.control = true});
  chord(60, "y", {.control = true});
  EXPECT_EQ(state().model().value(3), dragged);
  EXPECT_TRUE(inside_any(pixels(KNOB), render())) << "the knob shows its value again";
}

TEST_F(ViewTest, ARightClickAsksForTheHostsMenuWhenTheHostHasOne) {
  const auto [x, y] = centre(KNOB);
  const float before = state().model().value(3);
  const auto right_click = [&](double t) {
    input(RawEvent::press(t, x, y, weftline_core::BUTTON_SECONDARY));
    input(RawEvent::release(t + 1, x, y, weftline_core::BUTTON_SECONDARY));
  };
  right_click(0);
  EXPECT_FALSE(state().host_ui().menu_requested()) << "no host menus: the click does what it did";
  state().host_ui().set_menus_offered(true);
  right_click(10);
  const auto request = state().host_ui().take_menu_request();
  ASSERT_TRUE(request);
  // The request names the parameter bound to KNOB and carries the position of the press in the
  // editor's own units, the ones the input used.
  EXPECT_EQ(request->param, 3u);
  EXPECT_EQ(request->x, x);
  EXPECT_EQ(request->y, y);
  // Asking for the menu must not edit the value as well.
  EXPECT_EQ(state().model().value(3), before);
  const auto [bx, by] = centre(TAB_0);
  input(RawEvent::press(20, bx, by, weftline_core::BUTTON_SECONDARY));
  EXPECT_FALSE(state().host_ui().menu_requested()) << "a control without a parameter has no host menu";
}

TEST_F(ViewTest, ThePointerShape) {
  // Asked afresh at each step, since the shape depends on where the pointer is and on which panels
  // are open.
  const auto cursor = [&] { return view->cursor(state()); };
  EXPECT_EQ(cursor(), CursorShape::Arrow);
  const auto [x, y] = centre(KNOB);
  input(RawEvent::move(0, x, y));
  EXPECT_EQ(cursor(), CursorShape::ResizeUpDown);
  const auto [bx, by] = centre(BUTTON);
  input(RawEvent::move(10, bx, by));
  EXPECT_EQ(cursor(), CursorShape::Hand);
  click(BUTTON, 20);
  ASSERT_EQ(view->panel_count(), 1u);
  // The click left the pointer at the button's centre, (160, 20), while the panel begins at (200,
  // 100). The hand seen a moment ago must not show through.
  EXPECT_EQ(cursor(), CursorShape::Arrow) << "outside the panel, even over a control";
  input(RawEvent::move(30, 300, 150));
  EXPECT_EQ(cursor(), CursorShape::Text) << "the panel's own shape inside it";
}

TEST_F(ViewTest, PanelsDrawWithTheStatesThemeAndHideWhatIsUnderThem) {
  weftline::Theme theme;
  // Entry 0 is the colour the test panel fills itself with. Red and green differ, so swapped
  // channels would be noticed.
  theme.colours[0] = {10, 200, 30, 255};
  state().set_theme(theme);
  click(BUTTON, 0);
  render();
  // The centre of the panel, which spans x 200 to 400 and y 100 to 220. The fixture's scale is 1
  // here, so layout units and pixels coincide.
  const auto at = frame.at(300, 160);
  EXPECT_EQ(weftline_core::pixel_green(at), 200u);
  EXPECT_EQ(weftline_core::pixel_red(at), 10u);
}

TEST_F(ViewTest, ADropdownShowsItsChoiceLabel) {
  // Each choice draws differently, and only inside the control.
  std::vector<weftline_core::Pixmap> frames;
  for (const float choice : {0.0f, 1.0f, 2.0f}) {
    // Parameter 2 is the one MODE shows. The value comes in as the host would send it, without any
    // pointer input that could repaint something else.
    state().handle_host(weftline_model::HostValue{2, choice});
    const std::vector<PixelRect> painted = render();
    // The first pass sets choice 0, which may be what is already shown, so a repaint is demanded
    // only of the later two.
    if (choice > 0) {
      EXPECT_EQ(painted, std::vector<PixelRect>{pixels(MODE)});
    }
    frames.push_back(frame.clone());
  }
  // Compares 0 with 1, 0 with 2 and 1 with 2, so two choices that look the same are found even
  // when they are not neighbours.
  for (std::size_t a = 0; a < frames.size(); ++a) {
    for (std::size_t b = a + 1; b < frames.size(); ++b) {
      EXPECT_GT(changed_outside(frames[a], frames[b], {}), 0) << a << " vs " << b;
      EXPECT_EQ(changed_outside(frames[a], frames[b], {pixels(MODE)}), 0);
    }
  }
}

TEST_F(ViewTest, CancelEndsADragAsOneGesture) {
  const auto [x, y] = centre(KNOB);
  input(RawEvent::press(0, x, y));
  input(RawEvent::move(10, x, y - 30));
  // The gesture has to be open before the cancel, or finding it closed afterwards would prove
  // nothing.
  ASSERT_TRUE(state().model().gesture(3).open());
  // No release follows, so closing the gesture is left entirely to cancel. The undo below then
  // finds the drag recorded as a step.
  view->cancel(state());
  EXPECT_FALSE(state().model().gesture(3).open());
  EXPECT_TRUE(state().undo());
}

}  // namespace
