/*
 * Drives a Table panel with raw input events and checks its replies, the parameter values and the
 * undo steps that result. The input tests take a cell's rectangle from cell_rect() and aim at its
 * centre, so they follow the layout instead of repeating it. Rows name parameters by index, and
 * one parameter may appear in several rows. Input edits the shared state directly, while update()
 * reports the rows whose values or dimming have changed since its last call.
 */
#include "weftline/table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "panel_pictures.hpp"

namespace weftline {
namespace {

using weftline_core::Modifiers;
using weftline_core::RawEvent;
using weftline_core::Rect;
using Kind = Reply::Kind;

// These indices and ranges have to match the fixture's parameters; the expected numbers in the
// tests rest on them.
constexpr uint32_t LEVEL = 0;  // continuous 0..1
constexpr uint32_t POWER = 1;  // toggle
constexpr uint32_t MODE = 2;   // choice of three
constexpr uint32_t GAIN = 3;   // continuous 0..4, "x"

class TableTest : public ::testing::Test {
 protected:
  // Declared before state, because state's initialiser moves the ui half out of it. The rest stays
  // here for as long as state lives.
  editor_fixture::Linked linked = editor_fixture::link();
  EditorState state{editor_fixture::LAYOUT, editor_fixture::SPECS, editor_fixture::bindings(),
                    std::move(linked.ui)};
  // The choices passed to row 1's ChoiceWith setter, in the order of the calls.
  std::vector<std::size_t> setter_calls;

  // The widths add up to 284. One unit at each side and the 20 wide close button bring that to the
  // 306 used by make().
  static std::vector<Column> columns() {
    return {{"On", 30}, {"Name", 60}, {"Mode", 80}, {"Amount", 90}, {"", 24}};
  }
  // Row i: a toggle, a name, a choice, a value and an action over the fixture's parameters.
  std::vector<Row> rows() {
    std::vector<Row> out;
    // Rules out choice 1 whatever the state. Row 0 has the same Mode cell as row 4 but without
    // this rule, so the two menus can be compared.
    const auto rules_out_one = [](const EditorState&, uint32_t, std::size_t choice) {
      return choice == 1;
    };
    // Each row has one cell per column; an empty Text fills a place with nothing to show.
    out.push_back(
        Row({cell::Toggle{POWER}, cell::Text{"One"}, cell::Choice{MODE}, cell::Value{LEVEL},
             cell::Action{"×", [](EditorState&) { return Reply::redraw(); }}}));
    // Level is continuous but sits in a toggle here, and Mode goes through a setter that only
    // records the choice. The setter holds this, so the row must not outlive the fixture.
    out.push_back(
        Row({cell::Toggle{LEVEL}, cell::Text{"Two"},
             cell::ChoiceWith{MODE, [this](EditorState&, uint32_t,
                                           std::size_t choice) { setter_calls.push_back(choice); }},
             cell::Value{GAIN}, cell::Text{}}));
    // This row shows no parameter of its own, so only its dimming, on while Power is below 0.5,
    // can give it a reason to repaint.
    out.push_back(
        Row({cell::Text{}, cell::Text{"Three"}, cell::Text{}, cell::Text{}, cell::Text{}})
            .dim_when([](const EditorState& s) { return s.model().value(POWER) < 0.5f; }));
    out.push_back(
        Row({cell::Text{}, cell::Text{"Four"}, cell::Text{}, cell::Value{GAIN}, cell::Text{}})
            .dim_choices_when(rules_out_one));
    out.push_back(
        Row({cell::Text{}, cell::Text{"Five"}, cell::Choice{MODE}, cell::Text{}, cell::Text{}})
            .dim_choices_when(rules_out_one));
    return out;
  }
  Table make(Rect at = {100, 100, 306, 128}) { return Table(at, columns(), rows(), state); }

  static float cx(const Rect& r) { return r.x + r.w / 2; }
  static float cy(const Rect& r) { return r.y + r.h / 2; }
  float value(uint32_t p) const { return state.model().value(p); }
};

TEST_F(TableTest, DraggingAValueSweepsItsRangeOverThreeHundredUnits) {
  struct Case {
    const char* what;
    float from, dx;
    bool shift;
    float expected;
  };
  // One unit moves the value by 1/300 of the range, or 1/3000 with shift. From 0.5 a drag of -400
  // would add -1.333, so the value stops at 0.
  const Case cases[] = {
      {"300 right: 0 to 1", 0.0f, 300, false, 1.0f},
      {"150 right: half way", 0.0f, 150, false, 0.5f},
      {"with shift 3000 units for the range", 0.0f, 3000, true, 1.0f},
      {"with shift 300 units is a tenth", 0.0f, 300, true, 0.1f},
      {"clamped at the bottom", 0.5f, -400, false, 0.0f},
  };
  for (const Case& c : cases) {
    // The start value is set in a gesture that is closed before the drag, so the undo at the end
    // has to come back to exactly c.from. In the first case, a drag recorded as one step per move
    // would go back to 0.5 instead of 0.
    state.edit([&](weftline_model::Edit& e) { e.reset(LEVEL); });
    state.edit([&](weftline_model::Edit& e) {
      e.begin(LEVEL);
      e.set(LEVEL, c.from);
      e.end(LEVEL);
    });
    Table table = make();
    const Rect r = table.cell_rect(0, 3);
    // Shift goes with the moves only. The press carries no modifiers, so the table can't settle
    // the speed when the drag starts.
    const Modifiers m{.shift = c.shift};
    EXPECT_EQ(table.input(RawEvent::press(0, cx(r), cy(r)), state).kind(), Kind::Redraw);
    EXPECT_TRUE(state.model().gesture(LEVEL).open());
    table.input(RawEvent::move(0, cx(r) + c.dx / 2, cy(r), m), state);
    // A move replies Nothing even though it changes the value; changed rows are reported by
    // update().
    EXPECT_EQ(table.input(RawEvent::move(0, cx(r) + c.dx, cy(r), m), state).kind(), Kind::Nothing);
    EXPECT_EQ(table.input(RawEvent::release(0, 900, 900), state).kind(), Kind::Redraw)
        << "a release outside the table still ends the drag";
    EXPECT_NEAR(value(LEVEL), c.expected, 1e-5f) << c.what;
    EXPECT_FALSE(state.model().any_gesture_open()) << c.what;
    ASSERT_TRUE(state.undo()) << c.what;
    EXPECT_NEAR(value(LEVEL), c.from, 1e-5f) << "one undo step: " << c.what;
  }
}

TEST_F(TableTest, ADragCutShortByClosingTheTableStillEndsItsGesture) {
  {
    // The inner block destroys the table in mid-drag, with no release sent. The table has to end
    // the gesture itself, and for that the state must outlive it.
    Table table = make();
    const Rect r = table.cell_rect(0, 3);
    table.input(RawEvent::press(0, cx(r), cy(r)), state);
    table.input(RawEvent::move(0, cx(r) + 60, cy(r)), state);
    ASSERT_TRUE(state.model().any_gesture_open());
  }
  EXPECT_FALSE(state.model().any_gesture_open());
  // Level starts at 0.5 and 60 / 300 adds 0.2. The part of the drag already made is kept, and undo
  // can take it back.
  EXPECT_NEAR(value(LEVEL), 0.7f, 1e-5f);
  EXPECT_TRUE(state.undo());
}

TEST_F(TableTest, TogglesSwitchAndCommandResetsAValue) {
  Table table = make();
  // 0.6 is neither end of the range, so a toggle that looked for exactly 1 would take it as off
  // and switch it to 1.
  state.edit([&](weftline_model::Edit& e) {
    e.begin(LEVEL);
    e.set(LEVEL, 0.6f);
    e.end(LEVEL);
  });
  const Rect level_toggle = table.cell_rect(1, 0);
  EXPECT_EQ(table.input(RawEvent::press(0, cx(level_toggle), cy(level_toggle)), state).kind(),
            Kind::Redraw);
  EXPECT_EQ(value(LEVEL), 0.0f) << "0.6 counts as on and switches to 0";
  const Rect power = table.cell_rect(0, 0);
  table.input(RawEvent::press(0, cx(power), cy(power)), state);
  EXPECT_EQ(value(POWER), 1.0f);
  ASSERT_TRUE(state.undo());
  EXPECT_EQ(value(POWER), 0.0f) << "each switch is one undo step";

  state.edit([&](weftline_model::Edit& e) {
    e.begin(GAIN);
    e.set(GAIN, 3.0f);
    e.end(GAIN);
  });
  const Rect gain = table.cell_rect(1, 3);
  const Modifiers command{.control = true, .command = true};
  // A command press resets the value at once and starts no drag, so no gesture is left open and
  // the release that follows has nothing to end.
  table.input(RawEvent::press(0, cx(gain), cy(gain), weftline_core::BUTTON_PRIMARY, command),
              state);
  EXPECT_EQ(value(GAIN), 1.0f) << "back to the default";
  EXPECT_FALSE(state.model().any_gesture_open());
  EXPECT_EQ(table.input(RawEvent::release(0, cx(gain), cy(gain)), state).kind(), Kind::Nothing);
}

TEST_F(TableTest, ChoiceCellsOpenAMenuThatSetsTheChoiceInOneStep) {
  Table table = make();
  const Rect mode = table.cell_rect(0, 2);
  Reply opened = table.input(RawEvent::press(0, cx(mode), cy(mode)), state);
  ASSERT_EQ(opened.kind(), Kind::Push);
  // take_panel() moves the menu out of the reply. The list pointer below only looks into it, so
  // menu has to stay alive for as long as list is used.
  auto menu = opened.take_panel();
  auto* list = dynamic_cast<List*>(menu.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items(), (std::vector<std::string>{"Lin", "Geo", "Rnd"}));
  EXPECT_EQ(list->chosen(), 0u) << "the current choice";
  EXPECT_FALSE(list->dimmed(1)) << "this row rules nothing out";
  const Rect rnd = list->row(2);
  // Choosing takes a press and a release on the row. The release sets the value as a finished
  // gesture and asks for the menu to be closed.
  list->input(RawEvent::press(0, cx(rnd), cy(rnd)), state);
  EXPECT_EQ(list->input(RawEvent::release(0, cx(rnd), cy(rnd)), state).kind(), Kind::Close);
  EXPECT_EQ(value(MODE), 2.0f);
  EXPECT_FALSE(state.model().any_gesture_open());
  ASSERT_TRUE(state.undo());
  EXPECT_EQ(value(MODE), 0.0f);

  // menu() gives the list for a cell without a press. Row 4 carries the rule against choice 1.
  auto ruled = table.menu(state, 4, 2);
  ASSERT_NE(ruled, nullptr);
  EXPECT_TRUE(ruled->dimmed(1)) << "ruled out by the row's rule";
  EXPECT_FALSE(ruled->dimmed(2));
  EXPECT_EQ(table.menu(state, 0, 3), nullptr) << "a value cell has no menu";
}

TEST_F(TableTest, ChoiceWithCallsItsSetterInsteadOfSettingTheValue) {
  Table table = make();
  auto list = table.menu(state, 1, 2);
  ASSERT_NE(list, nullptr);
  const Rect geo = list->row(1);
  list->input(RawEvent::press(0, cx(geo), cy(geo)), state);
  EXPECT_EQ(list->input(RawEvent::release(0, cx(geo), cy(geo)), state).kind(), Kind::Close);
  // The setter only records the choice, so Mode staying at 0 shows that the table makes no edit of
  // its own.
  EXPECT_EQ(setter_calls, std::vector<std::size_t>{1});
  EXPECT_EQ(value(MODE), 0.0f);
}

TEST_F(TableTest, MenusOpenWhereThereIsRoomInsideTheEditor) {
  struct Case {
    const char* what;
    Rect table;
    Rect expected;
  };
  // Row 0's Mode cell lies at table x + 91, y + 21, 80 x 20; menus are 100 wide, three rows.
  const Case cases[] = {
      {"below the cell", {100, 100, 306, 128}, {191, 142, 100, 60}},
      {"above near the bottom", {100, 380, 306, 128}, {191, 340, 100, 60}},
      {"moved left at the right edge", {700, 100, 306, 128}, {740, 142, 100, 60}},
  };
  // In the first case the cell is at y 121, so the menu starts one unit below it: 121 + 20 + 1 =
  // 142. In the second the cell is at y 401 with no room for 60 more units below, so the menu ends
  // one unit above it: 401 - 1 - 60 = 340. In the third the cell is at x 791, and x 740 makes the
  // menu end at 840.
  for (const Case& c : cases) {
    Table table = make(c.table);
    auto list = table.menu(state, 0, 2);
    ASSERT_NE(list, nullptr) << c.what;
    EXPECT_EQ(list->rect(), c.expected) << c.what;
  }
}

TEST_F(TableTest, UpdateRepaintsOnlyTheRowsWhoseValuesOrDimsChanged) {
  Table table = make();
  // The first call marks everything, so it has to come before any check for single rows.
  Reply first = table.update(state);
  ASSERT_EQ(first.kind(), Kind::Damage);
  EXPECT_EQ(first.rects().size(), 5u) << "the first refresh marks every row";
  EXPECT_EQ(table.update(state).kind(), Kind::Nothing);

  // The host's value goes to the model without passing through the table, which finds the change
  // at its next update().
  state.handle_host(weftline_model::HostValue{GAIN, 2.0f});
  Reply host = table.update(state);
  ASSERT_EQ(host.kind(), Kind::Damage);
  EXPECT_EQ(host.rects(), (std::vector<Rect>{table.row_rect(1), table.row_rect(3)}))
      << "both rows that show Gain";

  EXPECT_TRUE(table.row_dimmed(2));
  state.handle_host(weftline_model::HostValue{POWER, 1.0f});
  Reply dim = table.update(state);
  EXPECT_EQ(dim.rects(), (std::vector<Rect>{table.row_rect(0), table.row_rect(2)}))
      << "row 0 shows Power, row 2 is dimmed by it";
  EXPECT_FALSE(table.row_dimmed(2));
}

TEST_F(TableTest, CloseButtonActionsAndHover) {
  Table table = make();
  const Rect close = *table.close_rect();
  EXPECT_EQ(close, (Rect{100 + 306 - 21, 101, 20, 20}));
  Reply hover = table.input(RawEvent::move(0, cx(close), cy(close)), state);
  EXPECT_EQ(hover.rects(), std::vector<Rect>{close});
  // Close is only a reply to the caller. The table itself remains usable, and the test goes on
  // with it.
  EXPECT_EQ(table.input(RawEvent::press(0, cx(close), cy(close)), state).kind(), Kind::Close);

  const Rect action = table.cell_rect(0, 4);
  EXPECT_EQ(table.input(RawEvent::press(0, cx(action), cy(action)), state).kind(), Kind::Redraw);
  // Moving the hover damages the spot it leaves and then the one it enters. The press before this
  // did not move it, so the spot it leaves is still the close button.
  Reply cell_hover = table.input(RawEvent::move(0, cx(action), cy(action)), state);
  EXPECT_EQ(cell_hover.rects(), (std::vector<Rect>{close, action}));
  const Rect text = table.cell_rect(0, 1);
  EXPECT_EQ(table.input(RawEvent::move(0, cx(text), cy(text)), state).rects(),
            std::vector<Rect>{action})
      << "text cells take no hover";
  EXPECT_EQ(table.input(RawEvent::press(0, cx(text), cy(text)), state).kind(), Kind::Nothing);
  EXPECT_EQ(table.cursor(cx(text), cy(text)), weftline_core::CursorShape::Arrow);
  EXPECT_EQ(table.cursor(cx(action), cy(action)), weftline_core::CursorShape::Hand);
  // The opaque part is inset by 3 on each side: 306 - 6 = 300 and 128 - 6 = 122.
  EXPECT_EQ(table.opaque(), (Rect{103, 103, 300, 122}));
}

TEST_F(TableTest, DrawsHeadingsCellsAndDimmedRows) {
  // Power at 1 fills row 0's box and Level at 0 leaves row 1's empty, so one picture shows both
  // states.
  state.handle_host(weftline_model::HostValue{POWER, 1.0f});
  state.handle_host(weftline_model::HostValue{LEVEL, 0.0f});
  for (float scale : {1.0f, 2.0f}) {
    Table table = make({10, 10, 306, 128});
    // The pointer rests on row 0's Amount cell, which spans x 181 to 271 and y 31 to 51 here.
    table.input(RawEvent::move(0, 200, 40), state);
    auto pic = panel_pictures::render(table, 330, 150, scale);
    pic.keep("table");
    const Rect on = table.cell_rect(0, 0);
    const uint32_t box = pic.at(cx(on), cy(on));
    EXPECT_GT(weftline_core::pixel_red(box), weftline_core::pixel_green(box) + 40)
        << "a switched-on box is filled";
    const Rect off = table.cell_rect(1, 0);
    EXPECT_EQ(pic.at(cx(off), cy(off)), weftline_core::pixel(24, 24, 27, 255)) << "off is empty";
    EXPECT_TRUE(pic.touched({15, 11, 40, 20})) << "headings";
    // The strip stops half a unit above the table's top edge at 10.
    EXPECT_FALSE(pic.touched({0, 0, 330, 9.5f}));
  }
}

}  // namespace
}  // namespace weftline
