/*
 * Feeds key, pointer and wheel events to small lists and checks the reply, the chosen entry, the
 * scroll position and the picks that result. The fixture supplies a real editor state, since
 * input() needs one, and a pick callback that records the index and asks to close. Expected
 * numbers follow from the geometry in make(): rows are 18 high inside a border of 3. Tests ask the
 * list for its row, track and thumb rectangles and aim their events at those. The last test
 * renders the list and compares pixels at two scales.
 */
#include "weftline/list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "panel_pictures.hpp"
#include "weftline/panel_drawing.hpp"

namespace weftline {
namespace {

using weftline_core::RawEvent;
using weftline_core::Rect;
using Kind = Reply::Kind;

std::vector<std::string> entries(int n) {
  std::vector<std::string> out;
  // Labels count from 1 while indexes count from 0, so "Entry 1" is index 0.
  for (int i = 0; i < n; ++i) out.push_back("Entry " + std::to_string(i + 1));
  return out;
}

RawEvent key(std::string_view name) { return RawEvent::key_named(0, name, true); }

// A list at (100, 50), 120 wide, showing `visible_rows` whole rows, that records its picks.
class ListTest : public ::testing::Test {
 protected:
  // Has to stand before state, whose initialiser moves linked.ui out of it.
  editor_fixture::Linked linked = editor_fixture::link();
  EditorState state{editor_fixture::LAYOUT, editor_fixture::SPECS, editor_fixture::bindings(),
                    std::move(linked.ui)};
  std::vector<std::size_t> picks;

  List make(int count, int visible_rows) {
    // The extra 6 is the border of 3 above and below, so five rows give a height of 96 with 90
    // visible.
    return List({100, 50, 120, 6 + 18.0f * static_cast<float>(visible_rows)}, entries(count),
                [this](std::size_t i, EditorState&) {
                  // The callback captures the fixture, so a list must not outlive it. Replying
                  // with close lets a test recognise a pick from the Close kind alone.
                  picks.push_back(i);
                  return Reply::close();
                });
  }
  // The middle of entry i's row as the list is scrolled now.
  static float mid_y(const List& list, std::size_t i) {
    // row() moves with scrolling, so the position has to be asked for again after any scroll.
    const Rect r = list.row(i);
    return r.y + r.h / 2;
  }
};

TEST_F(ListTest, KeysChooseEntriesAndScrollThemIntoView) {
  struct Case {
    const char* what;
    int count, rows;
    std::vector<std::string_view> keys;
    std::size_t chosen;
    float scroll;
  };
  // Twenty entries are 360 high and 90 are visible, so the furthest scroll is 270. After Home and
  // PageDown entry 5 is chosen; its lower edge is at 18 * 6 = 108, so the list scrolls by just 18
  // to show it. PageUp from 19 goes 14, 9, 4 and then stops at 0.
  const Case cases[] = {
      {"down with nothing chosen chooses the first", 3, 5, {"ArrowDown"}, 0, 0},
      {"up with nothing chosen chooses the first", 3, 5, {"ArrowUp"}, 0, 0},
      {"end chooses the last", 3, 5, {"End"}, 2, 0},
      {"down stops at the last", 3, 5, {"End", "ArrowDown"}, 2, 0},
      {"up stops at the first", 3, 5, {"Home", "ArrowUp"}, 0, 0},
      {"end scrolls the last entry to the bottom", 20, 5, {"End"}, 19, 18 * 20 - 90},
      {"page down moves by the visible rows", 20, 5, {"Home", "PageDown"}, 5, 18 * 6 - 90},
      {"page up clamps at the first", 20, 5, {"End", "PageUp", "PageUp", "PageUp", "PageUp"}, 0, 0},
      {"home scrolls back to the top", 20, 5, {"End", "Home"}, 0, 0},
  };
  for (const Case& c : cases) {
    List list = make(c.count, c.rows);
    for (std::string_view k : c.keys) {
      // Navigation keys answer Redraw even when the choice cannot move, as with ArrowUp on the
      // first entry.
      EXPECT_EQ(list.input(key(k), state).kind(), Kind::Redraw) << c.what;
    }
    EXPECT_EQ(list.chosen(), c.chosen) << c.what;
    EXPECT_FLOAT_EQ(list.scroll(), c.scroll) << c.what;
  }
}

TEST_F(ListTest, EnterPicksTheChosenEntryAndOtherKeysDoNothing) {
  List list = make(3, 5);
  EXPECT_EQ(list.input(key("Enter"), state).kind(), Kind::Nothing) << "nothing chosen yet";
  list.input(key("End"), state);
  EXPECT_EQ(list.input(key("Enter"), state).kind(), Kind::Close);
  EXPECT_EQ(picks, std::vector<std::size_t>{2});
  EXPECT_EQ(list.input(key("a"), state).kind(), Kind::Nothing);
  // With no entries there is nothing to choose, so a navigation key must leave the choice unset
  // and not set it to index 0.
  List empty = make(0, 5);
  EXPECT_EQ(empty.input(key("ArrowDown"), state).kind(), Kind::Nothing);
  EXPECT_EQ(empty.chosen(), std::nullopt);
}

TEST_F(ListTest, APickNeedsPressAndReleaseOnTheSameEntry) {
  List list = make(5, 5);
  const float x = 150;
  // The press already chooses the entry, but the pick waits for the release. Releasing over entry
  // 3 therefore picks neither entry.
  EXPECT_EQ(list.input(RawEvent::press(0, x, mid_y(list, 2)), state).kind(), Kind::Redraw);
  EXPECT_EQ(list.chosen(), 2u);
  EXPECT_EQ(list.input(RawEvent::move(0, x, mid_y(list, 3)), state).kind(), Kind::Damage);
  EXPECT_EQ(list.input(RawEvent::release(0, x, mid_y(list, 3)), state).kind(), Kind::Nothing);
  EXPECT_TRUE(picks.empty());

  list.input(RawEvent::press(0, x, mid_y(list, 1)), state);
  EXPECT_EQ(list.input(RawEvent::release(0, x, mid_y(list, 1)), state).kind(), Kind::Close);
  EXPECT_EQ(picks, std::vector<std::size_t>{1});

  // The list starts at y = 50, so 49 is just above it. The release that follows lands on an entry,
  // but without a press on that entry it picks nothing.
  EXPECT_EQ(list.input(RawEvent::press(0, x, 49), state).kind(), Kind::Nothing) << "outside";
  EXPECT_EQ(list.input(RawEvent::release(0, x, mid_y(list, 1)), state).kind(), Kind::Nothing);
}

TEST_F(ListTest, HoverDamagesTheRowsThatChanged) {
  List list = make(5, 5);
  Reply first = list.input(RawEvent::move(0, 150, mid_y(list, 0)), state);
  ASSERT_EQ(first.kind(), Kind::Damage);
  // Only the newly hovered row is damaged, as no row was hovered before. Later moves report the
  // row left and then the row entered, and leaving the list reports just the row left.
  EXPECT_EQ(first.rects(), std::vector<Rect>{list.row(0)});
  EXPECT_EQ(list.input(RawEvent::move(0, 160, mid_y(list, 0)), state).kind(), Kind::Nothing);
  Reply next = list.input(RawEvent::move(0, 150, mid_y(list, 1)), state);
  EXPECT_EQ(next.rects(), (std::vector<Rect>{list.row(0), list.row(1)}));
  Reply out = list.input(RawEvent::move(0, 10, 10), state);
  EXPECT_EQ(out.rects(), std::vector<Rect>{list.row(1)});
  EXPECT_EQ(list.hovered(), std::nullopt);
  EXPECT_EQ(list.cursor(150, mid_y(list, 2)), weftline_core::CursorShape::Hand);
  EXPECT_EQ(list.cursor(10, 10), weftline_core::CursorShape::Arrow);
}

TEST_F(ListTest, WheelScrollsInRowsWithinTheRange) {
  List list = make(7, 5);  // two entries more than fit: the range is 36
  ASSERT_TRUE(list.scrolls());
  // A negative step scrolls down, one row of 18 for each unit. The step of -10 below would be 180
  // and stops at 36.
  EXPECT_EQ(list.input(RawEvent::wheel(0, 150, 80, 0, -1), state).kind(), Kind::Redraw);
  EXPECT_FLOAT_EQ(list.scroll(), 18);
  list.input(RawEvent::wheel(0, 150, 80, 0, -10), state);
  EXPECT_FLOAT_EQ(list.scroll(), 36);
  // Already at the end, so nothing moves and no redraw is asked for.
  EXPECT_EQ(list.input(RawEvent::wheel(0, 150, 80, 0, -1), state).kind(), Kind::Nothing);
  // Checked while scrolled to 36: if infinity were merely clamped like the large step below, the
  // list would jump to 0.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()};
  for (float dy : bad) {
    EXPECT_EQ(list.input(RawEvent::wheel(0, 150, 80, 0, dy), state).kind(), Kind::Nothing);
    EXPECT_FLOAT_EQ(list.scroll(), 36);
  }
  list.input(RawEvent::wheel(0, 150, 80, 0, 1e9f), state);
  EXPECT_FLOAT_EQ(list.scroll(), 0);

  List short_list = make(3, 5);
  EXPECT_FALSE(short_list.scrolls());
  EXPECT_EQ(short_list.input(RawEvent::wheel(0, 150, 80, 0, -1), state).kind(), Kind::Nothing);
}

TEST_F(ListTest, ScrollBarThumbAndTrack) {
  List long_list = make(1000, 5);
  // In proportion, 90 of 18000 visible would give a thumb of less than half a unit, too small to
  // grab.
  EXPECT_FLOAT_EQ(long_list.thumb().h, 16) << "never shorter than 16";
  List list = make(20, 5);
  const Rect track = list.track();
  // The track begins 8 left of the list's right edge at 220 and is 5 wide. It keeps 5 free above
  // and below, which leaves 86 of the height of 96.
  EXPECT_EQ(track, (Rect{100 + 120 - 8, 55, 5, 86}));
  const Rect thumb = list.thumb();
  EXPECT_FLOAT_EQ(thumb.h, 90.0f * 86.0f / 360.0f);
  EXPECT_LE(list.row(0).x + list.row(0).w, track.x - 1) << "entries end left of the bar";

  // Paging: a press on the track below the thumb scrolls one page (visible height - 18).
  EXPECT_EQ(list.input(RawEvent::press(0, track.x + 2, track.y + track.h - 1), state).kind(),
            Kind::Redraw);
  // A page is 90 - 18 = 72, so one row of the old view stays visible.
  EXPECT_FLOAT_EQ(list.scroll(), 72);
  EXPECT_EQ(list.chosen(), std::nullopt) << "the bar chooses nothing";
  // Ends the press on the track before the thumb is grabbed.
  list.input(RawEvent::release(0, track.x + 2, track.y + track.h - 1), state);

  // Dragging the thumb by its free travel scrolls through the whole range.
  const Rect th = list.thumb();
  // The thumb is read again after paging because it has moved with the scroll.
  list.input(RawEvent::press(0, th.x + 2, th.y + 1), state);
  const float travel = track.h - th.h;
  // The drag starts from a scroll of 72, so moving by the full free travel overshoots the end and
  // is held at 270.
  list.input(RawEvent::move(0, th.x + 2, th.y + 1 + travel), state);
  EXPECT_FLOAT_EQ(list.scroll(), 270);
  // The pointer may leave the list during a drag; the thumb still follows it and stops at the top.
  list.input(RawEvent::move(0, th.x + 2, -500), state);
  EXPECT_FLOAT_EQ(list.scroll(), 0);
  EXPECT_EQ(list.input(RawEvent::release(0, th.x + 2, -500), state).kind(), Kind::Redraw);
  EXPECT_TRUE(picks.empty());
}

TEST_F(ListTest, ChooseCentredScrollsTheEntryToTheMiddle) {
  List list = make(20, 5);
  list.choose_centred(10);
  EXPECT_EQ(list.chosen(), 10u);
  // The middle of entry 10 lies at 189 in the content, less half the visible height of 45 gives
  // 144. Entry 19 would need 306, beyond the limit of 270.
  EXPECT_FLOAT_EQ(list.scroll(), 18 * 10 + 9 - 45);
  list.choose_centred(19);
  EXPECT_FLOAT_EQ(list.scroll(), 270) << "clamped";
  EXPECT_EQ(list.opaque(), (Rect{103, 53, 114, 90}));
}

TEST_F(ListTest, DrawsChosenHoveredDimmedEntriesAndTheBar) {
  for (float scale : {1.0f, 2.0f}) {
    List list = make(12, 6);
    // Three flags for twelve entries, so the list may be shorter than the entries; only entry 2 is
    // dimmed.
    list.set_dim({false, false, true});
    list.set_decorate([](weftline_core::Pixmap& p, const Rect& r, std::size_t,
                         const weftline_core::Colour& c,
                         const weftline_core::Transform& t) { outline_in(p, t, r, c, 1); });
    // Centring entry 1 would need a negative scroll, so the list stays at the top with rows 1, 3
    // and 4 all in view for the samples below.
    list.choose_centred(1);
    list.input(RawEvent::move(0, 150, mid_y(list, 3)), state);
    auto pic = panel_pictures::render(list, 240, 200, scale);
    pic.keep("list");
    const Rect chosen = list.row(1);
    const uint32_t fill = pic.at(chosen.x + chosen.w - 4, chosen.y + 2);
    // The margin of 40 asks for a clearly reddish fill, not a slight difference in shade.
    EXPECT_GT(weftline_core::pixel_red(fill), weftline_core::pixel_green(fill) + 40) << scale;
    const Rect hovered = list.row(3);
    // Row 4 is neither chosen, hovered nor dimmed, so it serves as the plain reference at the same
    // x.
    EXPECT_NE(pic.at(hovered.x + hovered.w - 4, hovered.y + 2),
              pic.at(hovered.x + hovered.w - 4, list.row(4).y + 2))
        << "the hovered row is washed";
    const Rect th = list.thumb();
    // Compares the middle of the thumb with a point 4 below its lower edge, which is still on the
    // track.
    EXPECT_NE(pic.at(th.x + 2.5f, th.y + th.h / 2), pic.at(th.x + 2.5f, th.y + th.h + 4));
    // The list covers y from 50 to 164. The half unit left out on either side allows for a soft
    // edge; beyond it, nothing may be drawn.
    EXPECT_FALSE(pic.touched({0, 0, 240, 49.5f}));
    EXPECT_FALSE(pic.touched({0, 50 + 114.5f, 240, 30}));
  }
}

}  // namespace
}  // namespace weftline
