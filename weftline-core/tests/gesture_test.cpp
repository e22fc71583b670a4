// The gesture recognizer driven with scripted raw input: clicks and their counts, drags and their
// threshold, other buttons, hover and dwell, keys and focus, the wheel, pages, and bad input.
#include "weftline_core/gesture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace weftline_core;
using Tag = ControlKind::Tag;

const std::array<Raster, 2> PAGES{};
const std::array<PageGroup, 1> GROUPS = {PageGroup{"fx", PAGES, {200, 0, 100, 100}}};
// Ids equal the position in this array. p0 and p1 share one rectangle on different pages, so the
// shown page alone decides between them. Points such as (150, 90) lie on no control and serve as
// empty faceplate.
const std::array<Control, 6> CONTROLS = {
    Control{{0, 0, 30, 30}, "a", nullptr, ControlKind::of(Tag::Knob), ControlId{0}, {}},
    Control{{40, 0, 30, 30}, "b", nullptr, ControlKind::of(Tag::Knob), ControlId{1}, {}},
    Control{{80, 0, 20, 60}, "level", nullptr, ControlKind::of(Tag::Meter), ControlId{2}, {}},
    Control{
        {200, 0, 30, 30}, "p0", nullptr, ControlKind::of(Tag::Knob), ControlId{3}, PageRef{0, 0}},
    Control{
        {200, 0, 30, 30}, "p1", nullptr, ControlKind::of(Tag::Knob), ControlId{4}, PageRef{0, 1}},
    Control{{0, 50, 60, 20}, "over_a", nullptr, ControlKind::of(Tag::Button), ControlId{5}, {}},
};
// Objects at namespace scope in one source file are initialised from top to bottom, so the arrays
// that LAYOUT is built from have to stand above it.
const Layout LAYOUT{CONTROLS, GROUPS, 300, 100};

constexpr ControlId A{0};
constexpr ControlId B{1};
constexpr Modifiers SHIFT{true, false, false, false};
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class GestureTest : public ::testing::Test {
 protected:
  GestureTest() {
    // One entry per page group: fx shows page 0, which makes p0 the control that is hit at (200,
    // 0).
    const uint16_t shown[] = {0};
    recognizer.set_shown_pages(LAYOUT, shown);
  }
  // The control events of one raw event.
  std::vector<ControlInput> feed(const RawEvent& raw) {
    // The list is new for each raw event, so an empty result means that this event alone produced
    // nothing.
    std::vector<ControlInput> out;
    recognizer.handle(LAYOUT, raw, out);
    return out;
  }
  std::vector<ControlInput> click(double t, float x, float y) {
    auto out = feed(RawEvent::press(t, x, y));
    auto up = feed(RawEvent::release(t + 20, x, y));
    out.insert(out.end(), up.begin(), up.end());
    return out;
  }
  // Click counts among `events`.
  static std::vector<int> counts(const std::vector<ControlInput>& events) {
    std::vector<int> c;
    for (const auto& e : events) {
      if (const auto* click = std::get_if<Click>(&e.event)) c.push_back(click->count);
    }
    return c;
  }

  GestureRecognizer recognizer;
};

TEST_F(GestureTest, PressAndReleaseInPlaceIsAClick) {
  // Nothing moved the pointer before the press, so no hover is known until the release looks for
  // it; that is why PointerEnter comes last, after the Click.
  EXPECT_EQ(click(0, 10, 10), (std::vector<ControlInput>{
                                  {A, Press{{}, 10, 10, BUTTON_PRIMARY, 0}},
                                  {A, Release{{}, 10, 10, BUTTON_PRIMARY, 0}},
                                  {A, Click{{}, 1}},
                                  {A, PointerEnter{}},  // hover re-evaluated at the release
                              }));
  EXPECT_EQ(recognizer.focus(), A);
}

TEST_F(GestureTest, ClickCountsFollowTheDoubleClickInterval) {
  struct Case {
    const char* what;
    double second_at;  // ms after the first click's release
    bool other_between;
    std::vector<int> expected;
  };
  // The limit lies above 300 ms and no higher than 500 ms, since 500 already starts a new count.
  // In the third row the first control is clicked again well within the interval, yet the click on
  // its neighbour has reset the count.
  const Case cases[] = {
      {"300 ms apart", 300, false, {1, 2}},
      {"500 ms apart", 500, false, {1, 1}},
      {"another control between", 150, true, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // A new recognizer for each row keeps the last click of one row from raising the count of the
    // next. It has no shown pages set, which does not matter here because A and B belong to no
    // page.
    GestureRecognizer fresh;
    recognizer = fresh;
    std::vector<int> seen;
    for (int n : counts(click(0, 10, 10))) seen.push_back(n);
    if (c.other_between) {
      for (int n : counts(click(60, 50, 10))) seen.push_back(n);
    }
    // The terms cancel out to a press at second_at. For 300 this click runs from 300 to 320 ms and
    // the first one from 0 to 20, so both the presses and the releases are 300 ms apart.
    for (int n : counts(click(20 + c.second_at - 20, 10, 10))) seen.push_back(n);
    EXPECT_EQ(seen, c.expected) << c.what;
  }
}

TEST_F(GestureTest, TripleClickCountsThree) {
  std::vector<int> seen;
  for (double t : {0.0, 200.0, 400.0}) {
    for (int n : counts(click(t, 10, 10))) seen.push_back(n);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(GestureTest, DragStartsOnlyBeyondThreeUnits) {
  feed(RawEvent::press(0, 10, 10));
  EXPECT_TRUE(feed(RawEvent::move(5, 12, 10)).empty());  // 2 units: still a click
  const auto up = feed(RawEvent::release(10, 12, 10));
  EXPECT_EQ(counts(up), std::vector<int>{1});

  feed(RawEvent::press(1000, 10, 10));
  // The pointer is now 4 units away, so one move yields two events: DragStart with the press
  // position (10, 10), then DragMove with the whole distance so far. Both carry the modifiers of
  // the move; the press had none.
  EXPECT_EQ(feed(RawEvent::move(1005, 10, 14, SHIFT)),
            (std::vector<ControlInput>{{A, DragStart{SHIFT, 10, 10}},
                                       {A, DragMove{SHIFT, 0, 4, 10, 14}}}));
  // Deltas count from the previous position, 11 - 14 = -3, not from the press. Coming back to
  // within 1 unit of the press does not end the drag.
  EXPECT_EQ(feed(RawEvent::move(1010, 10, 11)),
            (std::vector<ControlInput>{{A, DragMove{{}, 0, -3, 10, 11}}}));
  EXPECT_EQ(recognizer.active(), A);
}

TEST_F(GestureTest, DragEndNamesTheControlUnderTheReleaseAndBreaksDoubleClicks) {
  click(0, 10, 10);
  feed(RawEvent::press(100, 10, 10));
  feed(RawEvent::move(110, 50, 10));
  const auto up = feed(RawEvent::release(120, 50, 10));
  // Hover events can follow these two, so only a minimum is required. The ASSERT keeps up[0] and
  // up[1] from reading past the end.
  ASSERT_GE(up.size(), 2u);
  EXPECT_EQ(up[0], (ControlInput{A, Release{{}, 50, 10, BUTTON_PRIMARY, 0}}));
  EXPECT_EQ(up[1], (ControlInput{A, DragEnd{B, {}}}));
  EXPECT_TRUE(counts(up).empty());
  EXPECT_EQ(recognizer.hover(), B);  // hover re-evaluated at the release
  // This click comes 200 ms after the first one, near enough for a double click, but the drag in
  // between makes the count start again at 1.
  EXPECT_EQ(counts(click(200, 10, 10)), std::vector<int>{1});
}

TEST_F(GestureTest, OtherButtonsPressAndReleaseButNeverClickOrDrag) {
  auto events = feed(RawEvent::press(0, 10, 10, BUTTON_SECONDARY));
  // 15 units on each axis is far beyond the drag threshold, so the empty result is due to the
  // button and not to the distance.
  auto moved = feed(RawEvent::move(5, 25, 25));
  auto up = feed(RawEvent::release(10, 25, 25, BUTTON_SECONDARY));
  EXPECT_EQ(events, (std::vector<ControlInput>{{A, Press{{}, 10, 10, BUTTON_SECONDARY, 0}}}));
  EXPECT_TRUE(moved.empty());
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up[0], (ControlInput{A, Release{{}, 25, 25, BUTTON_SECONDARY, 0}}));
  EXPECT_TRUE(counts(up).empty());

  // An other-button release matches its press only with the same detail.
  feed(RawEvent::press(100, 10, 10, BUTTON_OTHER, {}, 8));
  EXPECT_TRUE(feed(RawEvent::release(110, 10, 10, BUTTON_OTHER, {}, 9)).empty());
  EXPECT_TRUE(feed(RawEvent::release(115, 10, 10, BUTTON_PRIMARY)).empty());
  EXPECT_FALSE(feed(RawEvent::release(120, 10, 10, BUTTON_OTHER, {}, 8)).empty());
  EXPECT_EQ(recognizer.state(), GestureRecognizer::State::Idle);
}

TEST_F(GestureTest, ASecondPressDuringAPressIsIgnored) {
  feed(RawEvent::press(0, 10, 10));
  EXPECT_TRUE(feed(RawEvent::press(5, 50, 10, BUTTON_SECONDARY)).empty());
  EXPECT_EQ(counts(feed(RawEvent::release(10, 10, 10))), std::vector<int>{1});
}

TEST_F(GestureTest, HoverEntersLeavesAndDwellsAfterTheRest) {
  EXPECT_EQ(feed(RawEvent::move(0, 10, 10)),
            (std::vector<ControlInput>{{A, PointerEnter{}}, {A, PointerMove{10, 10}}}));
  std::vector<ControlInput> out;
  recognizer.tick(300, out);
  feed(RawEvent::move(400, 11, 10));  // moving restarts the rest
  // The rest counts from the move at 400: at 899 it has lasted 499 ms and nothing comes, at 900 it
  // reaches 500 and Dwell is sent. The tick at 2000 adds no second one.
  recognizer.tick(899, out);
  EXPECT_TRUE(out.empty());
  recognizer.tick(900, out);
  recognizer.tick(2000, out);
  EXPECT_EQ(out, (std::vector<ControlInput>{{A, Dwell{}}}));
  EXPECT_EQ(feed(RawEvent::move(2100, 50, 10)),
            (std::vector<ControlInput>{
                {A, PointerLeave{}}, {B, PointerEnter{}}, {B, PointerMove{50, 10}}}));
  EXPECT_EQ(feed(RawEvent::leave(2200)), (std::vector<ControlInput>{{B, PointerLeave{}}}));
  EXPECT_FALSE(recognizer.hover());
}

TEST_F(GestureTest, KeysGoToTheLastPressedControl) {
  EXPECT_TRUE(feed(RawEvent::key_named(0, "a", true)).empty());  // nothing focused yet
  click(10, 50, 10);
  EXPECT_EQ(feed(RawEvent::key_named(100, "ArrowUp", true)),
            (std::vector<ControlInput>{{B, KeyEvent{Key::of(Key::Named::ArrowUp), true}}}));
  // The window repeats a held key as further presses: each one reaches the control.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(feed(RawEvent::key_named(130 + 30 * i, "x", true)).size(), 1u);
  }
  EXPECT_EQ(feed(RawEvent::key_named(300, "x", false)),
            (std::vector<ControlInput>{{B, KeyEvent{Key::character(U'x'), false}}}));
  // A modifier key pressed alone has no Key value, so nothing is sent although B still has the
  // focus.
  EXPECT_TRUE(feed(RawEvent::key_named(400, "Shift", true)).empty());
  click(500, 150, 90);  // beside every control: the focus goes
  EXPECT_TRUE(feed(RawEvent::key_named(600, "a", true)).empty());
}

// Named keys match in their exact case, so "enter" is other(). A single UTF-8 character becomes
// its code point, as C3 A9 gives U+00E9, while malformed bytes become other() instead of a wrong
// character. Modifier and lock names give no value at all, which differs from other(): the
// recognizer sends no event for them.
TEST(KeyNames, MapToTheVocabulary) {
  struct Case {
    std::string_view name;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"Enter", Key::of(Key::Named::Enter)},
      {"Escape", Key::of(Key::Named::Escape)},
      {"Backspace", Key::of(Key::Named::Backspace)},
      {"Delete", Key::of(Key::Named::Delete)},
      {"Tab", Key::of(Key::Named::Tab)},
      {"ArrowDown", Key::of(Key::Named::ArrowDown)},
      {"ArrowLeft", Key::of(Key::Named::ArrowLeft)},
      {"ArrowRight", Key::of(Key::Named::ArrowRight)},
      {"Home", Key::of(Key::Named::Home)},
      {"End", Key::of(Key::Named::End)},
      {"PageUp", Key::of(Key::Named::PageUp)},
      {"PageDown", Key::of(Key::Named::PageDown)},
      {"a", Key::character(U'a')},
      {" ", Key::character(U' ')},
      {"\xC3\xA9", Key::character(U'\u00E9')},
      {"\xE2\x82\xAC", Key::character(U'\u20AC')},
      {"F5", Key::other()},
      {"", Key::other()},
      {"enter", Key::other()},
      {"\xFF", Key::other()},
      {"\xC0\xAF", Key::other()},      // an overlong '/'
      {"\xED\xA0\x80", Key::other()},  // a lone surrogate
      {"Fn", std::nullopt},
      {"Alt", std::nullopt},
      {"Meta", std::nullopt},
      {"Shift", std::nullopt},
      {"Control", std::nullopt},
      {"AltGraph", std::nullopt},
      {"CapsLock", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Key::from_name(c.name), c.key) << c.name;
}

TEST_F(GestureTest, WheelReachesTheControlUnderThePointerInAnyState) {
  EXPECT_EQ(feed(RawEvent::wheel(0, 10, 10, 0, 1.5f, SHIFT)),
            (std::vector<ControlInput>{{A, Wheel{SHIFT, 0, 1.5f}}}));
  EXPECT_TRUE(feed(RawEvent::wheel(0, 85, 10, 0, 1)).empty());  // meters take no input
  // A is being dragged at (10, 30) while the wheel turns at (50, 10), over B; the single event
  // shows that a drag does not swallow the wheel.
  feed(RawEvent::press(10, 10, 10));
  feed(RawEvent::move(20, 10, 30));
  EXPECT_EQ(feed(RawEvent::wheel(30, 50, 10, 0, -1)).size(), 1u);
  // One line is 16 units times the second argument, so 32 at scale 2 is 32 / 32 = 1. A NaN scale
  // counts as 1: -16 / 16 = -1.
  EXPECT_FLOAT_EQ(wheel_lines(32.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(wheel_lines(-16.0f, NaN), -1.0f);
}

TEST_F(GestureTest, BadWheelDeltasAreDroppedOrClamped) {
  // NaN has no sign or size that could be clamped, so the event is dropped, as it is for a NaN
  // position. Huge and infinite deltas keep their sign and stop at the limit.
  EXPECT_TRUE(feed(RawEvent::wheel(0, 10, 10, 0, NaN)).empty());
  EXPECT_TRUE(feed(RawEvent::wheel(0, NaN, 10, 0, 1)).empty());
  const auto huge =
      feed(RawEvent::wheel(0, 10, 10, -1e30f, std::numeric_limits<float>::infinity()));
  ASSERT_EQ(huge.size(), 1u);
  const auto& wheel = std::get<Wheel>(huge[0].event);
  EXPECT_EQ(wheel.dx, -GestureRecognizer::WHEEL_LIMIT_LINES);
  EXPECT_EQ(wheel.dy, GestureRecognizer::WHEEL_LIMIT_LINES);
}

TEST_F(GestureTest, PositionsOutsideTheFaceplateOrNotANumberHitNothing) {
  for (float x : {-5.0f, 1e9f, NaN}) {
    EXPECT_TRUE(click(0, x, 10).empty()) << x;
    EXPECT_EQ(recognizer.state(), GestureRecognizer::State::Idle);
  }
  // A drag whose release position is lost still ends, where the pointer was last seen.
  feed(RawEvent::press(100, 10, 10));
  // This move starts the drag and makes (10, 1e9) the last known position. The NaN move does not
  // replace it, so the release is resolved there, over no control, and DragEnd has no target.
  feed(RawEvent::move(110, 10, 1e9f));
  EXPECT_TRUE(feed(RawEvent::move(115, NaN, NaN)).empty());
  const auto up = feed(RawEvent::release(120, NaN, 0));
  ASSERT_GE(up.size(), 2u);
  EXPECT_EQ(up[1], (ControlInput{A, DragEnd{std::nullopt, {}}}));
  EXPECT_EQ(recognizer.state(), GestureRecognizer::State::Idle);
}

TEST_F(GestureTest, FocusLossAndCancelEndADrag) {
  feed(RawEvent::press(0, 10, 10));
  feed(RawEvent::move(10, 10, 30));
  // The gesture is broken off without a Release, and DragEnd names no target. The button's own
  // release, which arrives later, finds no press to match and is ignored.
  EXPECT_EQ(feed(RawEvent::focus_lost(20)), (std::vector<ControlInput>{{A, DragEnd{}}}));
  EXPECT_FALSE(recognizer.focus());
  EXPECT_EQ(recognizer.state(), GestureRecognizer::State::Idle);
  EXPECT_TRUE(feed(RawEvent::release(30, 10, 30)).empty());

  feed(RawEvent::press(100, 10, 10));
  feed(RawEvent::move(110, 10, 30));
  std::vector<ControlInput> out;
  recognizer.cancel(out);
  EXPECT_EQ(out, (std::vector<ControlInput>{{A, DragEnd{}}}));
}

TEST_F(GestureTest, PagesDecideWhatIsHitAndDropHiddenHoverSilently) {
  EXPECT_EQ(feed(RawEvent::move(0, 210, 10)).front(), (ControlInput{ControlId{3}, PointerEnter{}}));
  // The click gives control 3 the focus, so the page change has both a hover and a focus to clear.
  click(10, 210, 10);
  const uint16_t second[] = {1};
  recognizer.set_shown_pages(LAYOUT, second);
  EXPECT_FALSE(recognizer.hover());  // no PointerLeave for a control that is gone
  EXPECT_FALSE(recognizer.focus());
  EXPECT_EQ(feed(RawEvent::move(100, 211, 10)).front(),
            (ControlInput{ControlId{4}, PointerEnter{}}));
}

TEST_F(GestureTest, DropsGoToTheControlUnderThem) {
  // Drops go by position alone: no press, hover or focus is needed first, and over empty faceplate
  // they produce nothing.
  EXPECT_EQ(feed(RawEvent::drop_files(0, 50, 10, {"/tmp/a.preset"})),
            (std::vector<ControlInput>{{B, DropFiles{{"/tmp/a.preset"}}}}));
  EXPECT_EQ(feed(RawEvent::drop_data(0, 10, 10, {7, 9})),
            (std::vector<ControlInput>{{A, DropData{{7, 9}}}}));
  EXPECT_TRUE(feed(RawEvent::drop_files(0, 150, 90, {"x"})).empty());
}

TEST(LayoutHitTest, LaterControlsWinAndMetersAndScopesAreSkipped) {
  const uint16_t shown[] = {0};
  EXPECT_EQ(LAYOUT.hit_test_shown(shown, 0, 0), A);    // left and top edges inside
  EXPECT_FALSE(LAYOUT.hit_test_shown(shown, 30, 10));  // right edge outside
  // The point is inside the meter's rectangle, which is passed over as if nothing were there.
  EXPECT_FALSE(LAYOUT.hit_test_shown(shown, 85, 10));
  EXPECT_EQ(LAYOUT.hit_test_shown({}, 210, 10), ControlId{3});  // page 0 when nothing is known
}

}  // namespace
