/*
 * Checks the menus opened from dropdown controls: what they list, where they stand and what a pick
 * changes in the model, and then how the closed field is drawn. The layout puts controls where the
 * editor's edges decide which way a menu opens. A menu is asked for by control and parameter
 * separately, so one control's position can be tried with long, short or empty lists. Each test
 * gets a new editor state, so a pick in one does not reach another.
 */
#include "weftline/dropdown.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "panel_pictures.hpp"

namespace weftline {
namespace {

using editor_fixture::ParamsBinding;
using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::RawEvent;
using weftline_core::Rect;
using Kind = Reply::Kind;
using Tag = ControlKind::Tag;

constexpr std::string_view STEPS[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                      "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
constexpr std::string_view WAVES[] = {"Saw", "Square", "A rather long waveform name"};
const std::array<weftline_model::ParamSpec, 4> SPECS = {
    weftline_model::ParamSpec::choice("Steps", STEPS, 4.0f),
    weftline_model::ParamSpec::toggle("Sync", 0.0f),
    weftline_model::ParamSpec::choice("Wave", WAVES, 1.0f),
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f),
};
// These are indices into SPECS, so reordering the specs means changing them too. Defaults of
// choices are label indices in the same way: 4 selects "5" and 1 selects "Square".
constexpr uint32_t STEPS_P = 0, SYNC = 1, WAVE = 2, LEVEL = 3;

// Dropdowns at the top, near the bottom, at the right edge and a low one with room below.
const std::array<Control, 4> CONTROLS = {
    Control{{100, 50, 60, 18}, "top", nullptr, ControlKind::of(Tag::Dropdown), ControlId{0}, {}},
    Control{{100, 380, 60, 18}, "low", nullptr, ControlKind::of(Tag::Dropdown), ControlId{1}, {}},
    Control{{800, 50, 30, 18}, "right", nullptr, ControlKind::of(Tag::Dropdown), ControlId{2}, {}},
    Control{{100, 350, 60, 18}, "mid", nullptr, ControlKind::of(Tag::Dropdown), ControlId{3}, {}},
};
const weftline_core::Layout LAYOUT{CONTROLS, {}, 842, 448};

class DropdownTest : public ::testing::Test {
 protected:
  editor_fixture::Linked linked = editor_fixture::link();
  std::unique_ptr<EditorState> state;

  void SetUp() override {
    std::vector<std::unique_ptr<weftline_model::Binding>> b;
    for (uint32_t p : {STEPS_P, SYNC, WAVE, LEVEL}) {
      b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{p}));
    }
    std::vector<float> defaults;
    for (const auto& spec : SPECS) defaults.push_back(spec.default_value);
    // The frame is filled with the specs' defaults, so both agree on the starting values. The
    // editor end moves into the state and the rest of bridge is destroyed when SetUp returns, so
    // the tests run with nothing at the other end.
    auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
    state = std::make_unique<EditorState>(
        LAYOUT, SPECS, std::move(b),
        std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor)));
  }
  std::unique_ptr<List> menu(uint16_t control, uint32_t param, float scale = 1) {
    return dropdown::menu(*state, ControlId{control}, param, scale);
  }
};

TEST_F(DropdownTest, MenusListTheLabelsAndChooseTheCurrentOne) {
  auto steps = menu(0, STEPS_P);
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(steps->items().size(), 20u);
  // The control ends at y 68 and the menu starts 2 units lower. Twelve rows take 12 * 18 + 6 = 222
  // units, and the other eight of the twenty steps are reached by scrolling.
  EXPECT_EQ(steps->rect(), (Rect{100, 70, 60, 12 * 18 + 6})) << "12 rows below the control";
  EXPECT_TRUE(steps->scrolls());
  EXPECT_EQ(steps->chosen(), 4u);

  auto sync = menu(0, SYNC);
  EXPECT_EQ(sync->items(), (std::vector<std::string>{"Off", "On"}));
  EXPECT_EQ(sync->chosen(), 0u);
  EXPECT_FALSE(sync->scrolls());

  // A continuous parameter has no labels but still gets a menu, one row high (18 + 6); null is the
  // answer to an unknown control.
  auto level = menu(0, LEVEL);
  EXPECT_TRUE(level->items().empty());
  EXPECT_EQ(level->rect(), (Rect{100, 70, 60, 24})) << "one empty row, as wide as the control";
  EXPECT_EQ(menu(9, STEPS_P), nullptr) << "no such control";
}

TEST_F(DropdownTest, MenusOpenWhereThereIsRoom) {
  auto low = menu(1, STEPS_P);  // 48 units below: fewer than 4 rows, far more room above
  EXPECT_EQ(low->rect(), (Rect{100, 380 - 2 - (12 * 18 + 6), 60, 12 * 18 + 6}));
  auto mid = menu(3, SYNC);  // two rows fit below: a short menu stays below
  EXPECT_EQ(mid->rect(), (Rect{100, 370, 60, 2 * 18 + 6}));
  auto mid_long = menu(3, STEPS_P);  // 76 units below: 3 rows, fewer than 4
  EXPECT_EQ(mid_long->rect().y + mid_long->rect().h, 348.0f) << "opens upwards";

  auto right = menu(2, WAVE);
  // Starting at the control's x of 800, a menu wider than 120 would run past 920 in an editor 842
  // wide. It is shifted left until its right edge stands at 840.
  const Rect r = right->rect();
  EXPECT_GT(r.w, 120.0f) << "wide enough for the longest label";
  EXPECT_FLOAT_EQ(r.x + r.w, 842 - 2) << "moved left to end inside the editor";
  auto scaled = menu(2, WAVE, 2);
  EXPECT_NEAR(scaled->rect().w, r.w, 1.0f) << "measured in logical units at any scale";
}

TEST_F(DropdownTest, PickingSetsTheParameterInOneUndoStep) {
  auto list = menu(0, WAVE);
  const Rect row = list->row(2);
  list->input(RawEvent::press(0, row.x + 10, row.y + 9), *state);
  EXPECT_EQ(list->input(RawEvent::release(0, row.x + 10, row.y + 9), *state).kind(), Kind::Close);
  EXPECT_EQ(state->model().value(WAVE), 2.0f);
  // The pick has closed its gesture by the time the release returns, so a single undo goes
  // straight from 2 back to 1.
  EXPECT_FALSE(state->model().any_gesture_open());
  ASSERT_TRUE(state->undo());
  EXPECT_EQ(state->model().value(WAVE), 1.0f);
}

TEST_F(DropdownTest, FieldShowsTheLabelOfItsValue) {
  DropDownField field(dropdown::labels_of(SPECS[WAVE]));
  DropDownField bare({});
  const Rect r{10, 10, 120, 18};
  // The label stops min(16, h) before the right edge, where the chevron is.
  const Rect label_area{r.x + 5, r.y, r.w - 16 - 5, r.h};
  for (float scale : {1.0f, 2.0f}) {
    panel_pictures::Picture square(140, 40, scale), none(140, 40, scale), blank(140, 40, scale),
        lit(140, 40, scale);
    field.draw(square.pixmap, r, square.transform, {.value = 0.5f, .steps = 3});
    field.draw(none.pixmap, r, none.transform, {.value = 0.5f, .steps = 9});  // index 4: no label
    bare.draw(blank.pixmap, r, blank.transform, {.value = 0.5f, .steps = 3});
    field.draw(lit.pixmap, r, lit.transform, {.value = 0.5f, .steps = 3, .hover = 1});
    square.keep("dropdown_field");
    EXPECT_TRUE(panel_pictures::differ_only_inside(square, blank, label_area)) << scale;
    // The empty rectangle allows no difference anywhere: an index past the labels must draw
    // exactly like a field that has none.
    EXPECT_TRUE(panel_pictures::differ_only_inside(none, blank, {})) << "no label past the end";
    // This point, x 90 and y 19, lies past the short label and before the chevron's area at 114,
    // so it samples the fill alone.
    EXPECT_NE(lit.at(r.x + 80, r.y + 9), square.at(r.x + 80, r.y + 9)) << "hover lights the field";
    EXPECT_EQ(square.at(r.x + 80, r.y + 9), weftline_core::pixel(24, 24, 27, 255))
        << "the theme's background fills the field";
    EXPECT_FALSE(square.touched({0, 0, 140, 9.5f}));
  }
}

}  // namespace
}  // namespace weftline
