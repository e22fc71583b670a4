/*
 * Drives the modulation matrix panel with raw pointer events and checks the parameter values,
 * replies, undo steps and pixels that result. The fixture holds the editor state: set() changes a
 * row as the host would, while presses on cells and menu entries change rows as the user does and
 * can be undone. The table takes in the state when update() is called, so a test that changes a
 * value afterwards calls it again before asking how a row is shown. Menus are separate lists made
 * by the table for one slot and column, and a choice in them is written to the same state.
 */
#include "zorbel/matrix_panel.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "faceplate_fixture.hpp"
#include "weftline/list.hpp"
#include "zorbel/snapshot.hpp"

namespace {

using faceplate_fixture::FaceplateTest;
using weftline::List;
using weftline::Reply;
using weftline::Table;
using weftline_core::RawEvent;
using weftline_core::Rect;
using zorbel::mod_slot_row;
using zorbel::ModField;
using Kind = Reply::Kind;

// Table columns of the matrix panel.
constexpr std::size_t ON = 0, SOURCE = 2, DEST = 3, CURVE = 5, SCALE_BY = 6, CLEAR = 8;
// Destination and source numbers used below.
constexpr float REPEAT_RATE = 16, PAN = 8, ENV = 0;

float mid_x(const Rect& r) { return r.x + r.w / 2; }
float mid_y(const Rect& r) { return r.y + r.h / 2; }

class MatrixPanelTest : public FaceplateTest {
 protected:
  // Updates the panel before handing it out, so it already reflects values set earlier in the
  // test.
  std::unique_ptr<Table> open() {
    auto panel = zorbel::matrix_panel();
    panel->update(state);
    return panel;
  }
  // Slots count from 0 in the code, but from 1 in the comments inside the tests: slot 2 there is
  // index 1 here.
  uint32_t p(uint32_t slot, ModField f) const { return mod_slot_row(slot, f); }
  // Goes in as a host change, which leaves no undo step.
  void set(uint32_t slot, ModField f, float v) { host(p(slot, f), v); }
  // Presses and releases on a menu entry.
  Reply pick(List& list, std::size_t entry) {
    // The entry's rectangle is read after this call, so the press lands where the entry is then.
    // The reply returned is the one to the release.
    list.choose_centred(entry);
    const Rect r = list.row(entry);
    list.input(RawEvent::press(0, mid_x(r), mid_y(r)), state);
    return list.input(RawEvent::release(0, mid_x(r), mid_y(r)), state);
  }
  // Indices come out in ascending order, so they compare directly with a written-out list.
  static std::vector<std::size_t> dimmed(const List& list) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < list.items().size(); ++i) {
      if (list.dimmed(i)) out.push_back(i);
    }
    return out;
  }
};

TEST_F(MatrixPanelTest, TheMatrixButtonOpensItAboveTheButton) {
  click(zorbel::MATRIX_BUTTON.value);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<weftline_model::OpenPanel>(requests[0]));
  const auto* factory = state.panel_factory(zorbel::MATRIX_BUTTON);
  ASSERT_NE(factory, nullptr);
  // The factory takes a shared cell, so a second editor state is built over the same engine.
  weftline::SharedCell<weftline::EditorState> cell(
      zorbel::state(faceplate_fixture::ui_link(engine)));
  auto panel = (*factory)(cell);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->rect(), (Rect{108, 199, 626, 182}));
  // The opaque part is the panel's rectangle less 3 units on each side: 108 + 3 = 111 and 626 - 6
  // = 620.
  EXPECT_EQ(panel->opaque(), (Rect{111, 202, 620, 176}));
}

TEST_F(MatrixPanelTest, UpdateRepaintsTheRowsOfChangedSlots) {
  auto table = zorbel::matrix_panel();
  // The first update has nothing to compare with and damages all eight rows. The second finds no
  // change, so the third can report slot index 2 alone.
  Reply first = table->update(state);
  ASSERT_EQ(first.kind(), Kind::Damage);
  EXPECT_EQ(first.rects().size(), 8u);
  EXPECT_EQ(table->update(state).kind(), Kind::Nothing);
  set(2, ModField::Depth, 0.25f);
  EXPECT_EQ(table->update(state).rects(), std::vector<Rect>{table->row_rect(2)});
}

// A slot counts as empty only while its other settings are untouched: a depth or a curve set
// beforehand shows that it is in use, and On is then left alone.
TEST_F(MatrixPanelTest, ChoosingASourceSwitchesAnEmptySlotOn) {
  struct Case {
    const char* what;
    uint32_t slot;
    ModField preset_field;  // set to `preset_value` first (On with 0 changes nothing)
    float preset_value;
    float on_after;
  };
  // The order matters, because the first two cases share slot 3: the undo in the first one empties
  // it again for the second.
  const Case cases[] = {
      {"an empty slot is switched on", 3, ModField::On, 0, 1},
      {"a slot with a depth keeps On as it was", 3, ModField::Depth, 0.5f, 0},
      {"a slot with a curve keeps On as it was", 4, ModField::Curve, 2, 0},
      {"a slot already on stays on", 0, ModField::On, 1, 1},
  };
  for (const Case& c : cases) {
    set(c.slot, c.preset_field, c.preset_value);
    auto table = open();
    auto menu = table->menu(state, c.slot, SOURCE);
    ASSERT_NE(menu, nullptr) << c.what;
    EXPECT_EQ(pick(*menu, 1).kind(), Kind::Close) << c.what;
    EXPECT_EQ(value(p(c.slot, ModField::Source)), 1.0f) << c.what;
    EXPECT_EQ(value(p(c.slot, ModField::On)), c.on_after) << c.what;
    // One undo must take back both rows, otherwise undoing the choice would leave an empty slot
    // switched on.
    if (c.slot == 3 && c.preset_field == ModField::On) {
      ASSERT_TRUE(state.undo());
      EXPECT_EQ(value(p(3, ModField::On)), 0.0f) << "source and On are undone together";
      EXPECT_EQ(value(p(3, ModField::Source)), 0.0f);
    }
  }
}

TEST_F(MatrixPanelTest, RuledOutChoicesAreDimmed) {
  // Slot 2 drives Repeat Rate, a destination shared by the whole engine: only global sources
  // (LFO 1, Mod Wheel 4, Pitch Bend 12, Constant 15) reach it.
  set(1, ModField::Dest, REPEAT_RATE);
  set(1, ModField::Source, 1);
  auto table = open();
  auto sources = table->menu(state, 1, SOURCE);
  // The 16 sources less the four global ones, 1, 4, 12 and 15.
  const std::vector<std::size_t> per_voice = {0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14};
  EXPECT_EQ(dimmed(*sources), per_voice);
  // This menu starts with None, so its entries are one above the source numbers: Env, source 0, is
  // entry 1 and LFO, source 1, is entry 2.
  auto scale_by = table->menu(state, 1, SCALE_BY);
  EXPECT_FALSE(scale_by->dimmed(0)) << "None rules nothing out";
  EXPECT_TRUE(scale_by->dimmed(1)) << "Env";
  EXPECT_FALSE(scale_by->dimmed(2)) << "LFO";
  EXPECT_TRUE(dimmed(*table->menu(state, 1, CURVE)).empty());

  // Slot 3 reads Env: the shared destinations would put it out of scope.
  set(2, ModField::Source, ENV);
  auto dests = table->menu(state, 2, DEST);
  // Entry 16 is Repeat Rate; a per-voice source cannot reach it.
  EXPECT_EQ(dimmed(*dests), (std::vector<std::size_t>{15, 16}));

  // A ruled-out entry is shown dimmed but can still be chosen, so a routing can be rebuilt in
  // any order; the row then shows dimmed while the slot is out of scope.
  EXPECT_EQ(pick(*dests, 16).kind(), Kind::Close);
  EXPECT_EQ(value(p(2, ModField::Dest)), REPEAT_RATE);
  // The table last read the state before the choice, so it needs this update to dim the row. Slot
  // index 1 has the same destination but a global source, so it stays undimmed.
  table->update(state);
  EXPECT_TRUE(table->row_dimmed(2));
  EXPECT_FALSE(table->row_dimmed(1));
}

TEST_F(MatrixPanelTest, TheClearCellIsOneUndoStep) {
  auto table = open();
  set(0, ModField::Curve, 3);
  // Reads the slot's fields in ModField order, to compare them after the undo.
  const std::vector<float> before = [&] {
    std::vector<float> v;
    for (uint32_t f = 0; f < zorbel::MOD_SLOT_FIELDS; ++f) v.push_back(value(p(0, ModField(f))));
    return v;
  }();
  // Five of the seven values are non-zero, so the zeros checked below show that the press really
  // cleared something.
  ASSERT_EQ(before, (std::vector<float>{1, 7, PAN, 3, 0, 0, 1}));
  const Rect clear = table->cell_rect(0, CLEAR);
  // The cell acts on the press; no release is needed.
  EXPECT_EQ(table->input(RawEvent::press(0, mid_x(clear), mid_y(clear)), state).kind(), Kind::Redraw);
  for (uint32_t f = 0; f < zorbel::MOD_SLOT_FIELDS; ++f) {
    EXPECT_EQ(value(p(0, ModField(f))), 0.0f) << f;
  }
  // A single undo brings back the whole slot, including the curve that the host had set.
  ASSERT_TRUE(state.undo());
  for (uint32_t f = 0; f < zorbel::MOD_SLOT_FIELDS; ++f) {
    EXPECT_EQ(value(p(0, ModField(f))), before[f]) << f;
  }
  EXPECT_FALSE(state.undo()) << "the host's curve change is no undo step";
}

TEST_F(MatrixPanelTest, TogglingOnAndDraggingDepth) {
  auto table = open();
  const Rect on = table->cell_rect(4, ON);
  table->input(RawEvent::press(0, mid_x(on), mid_y(on)), state);
  EXPECT_EQ(value(p(4, ModField::On)), 1.0f);
  // Column 4 is the depth, between the destination and the curve.
  const Rect depth = table->cell_rect(4, 4);
  table->input(RawEvent::press(0, mid_x(depth), mid_y(depth)), state);
  // 75 of 300 units is a quarter of the travel, and the range -1..1 is 2 wide, so the depth goes
  // from 0 to 0.25 * 2 = 0.5.
  table->input(RawEvent::move(0, mid_x(depth) + 75, mid_y(depth)), state);
  table->input(RawEvent::release(0, mid_x(depth) + 75, mid_y(depth)), state);
  EXPECT_NEAR(value(p(4, ModField::Depth)), 0.5f, 1e-5f) << "bipolar: a quarter of 300 units";
}

TEST_F(MatrixPanelTest, DrawsOverTheFaceplate) {
  set(1, ModField::Dest, REPEAT_RATE);  // slot 2 out of scope: dimmed
  set(2, ModField::On, 1);
  set(2, ModField::Source, 2);
  set(2, ModField::Depth, -0.4f);
  for (float scale : {1.0f, 2.0f}) {
    auto table = open();
    const Rect clear = table->cell_rect(2, CLEAR);
    // Sent before drawing, so the panel is drawn with the pointer over the Clear cell of a slot in
    // use.
    table->input(RawEvent::move(0, mid_x(clear), mid_y(clear)), state);
    weftline_core::Pixmap frame = zorbel::render_state(state, scale);
    // Cloned before the panel is drawn, because draw() paints into the same frame.
    const weftline_core::Pixmap faceplate = frame.clone();
    table->draw(frame, weftline_core::Transform::scale(scale));
    // Pictures are written only when the variable names a directory; the checks below run either
    // way.
    if (const char* dir = std::getenv("WEFTLINE_PANEL_PICTURES")) {
      weftline_core::write_png(
          frame, std::string(dir) + "/matrix@" + std::to_string(static_cast<int>(scale)) + "x.png");
    }
    // The panel's rectangle in pixels; at scale 2 it starts at 216, 398 and measures 1252 x 364.
    const auto inside = Rect{108, 199, 626, 182}.to_physical(scale);
    for (int32_t y = 0; y < frame.height(); y += 3) {
      for (int32_t x = 0; x < frame.width(); x += 3) {
        const bool in =
            x >= inside.x && x < inside.x + inside.w && y >= inside.y && y < inside.y + inside.h;
        // Outside the rectangle the faceplate must be unchanged to the pixel, so the panel may not
        // paint past its edge.
        if (in) continue;
        ASSERT_EQ(frame.at(x, y), faceplate.at(x, y)) << x << "," << y;
      }
    }
    // The point 120, 370 lies inside the opaque part, which spans 111..731 and 202..378; at scale
    // 2 it is pixel 240, 740.
    EXPECT_EQ(frame.at(static_cast<int32_t>(120 * scale), static_cast<int32_t>(370 * scale)),
              weftline_core::pixel(24, 24, 27, 255))
        << "the panel's background covers the faceplate";
  }
}

}  // namespace
