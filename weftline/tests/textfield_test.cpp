/*
 * Sends keys and pointer events to a single-line text field and reads back its text, caret, anchor
 * and scroll. The selection lies between the anchor, which stays put, and the caret, which moves;
 * when they are equal, nothing is selected. Both count characters, from 0 to the length of the
 * text. A new field has its whole text selected, so a test that needs a bare caret sends Home or
 * End first. Pointer positions are worked out from x_of() plus the 6 units by which the text is
 * inset.
 */
#include "weftline/textfield.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "panel_pictures.hpp"

namespace weftline {
namespace {

using weftline_core::Key;
using weftline_core::Modifiers;
using weftline_core::RawEvent;
using weftline_core::Rect;
using Kind = Reply::Kind;

constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers COMMAND{.control = true, .command = true};

RawEvent named(std::string_view name, Modifiers m = {}) {
  return RawEvent::key_named(0, name, true, m);
}
// Builds a named key event and then swaps in the character, so a test can also send values that
// are no valid characters, such as 0xD800.
RawEvent typed(char32_t c, Modifiers m = {}) {
  RawEvent e = RawEvent::key_named(0, "x", true, m);
  e.key = Key::character(c);
  return e;
}

class TextFieldTest : public ::testing::Test {
 protected:
  editor_fixture::Linked linked = editor_fixture::link();
  EditorState state{editor_fixture::LAYOUT, editor_fixture::SPECS, editor_fixture::bindings(),
                    std::move(linked.ui)};

  // Only the last reply comes back, so send one event per call where each reply matters. An empty
  // list gives a default Reply.
  Reply send(TextField& field, const std::vector<RawEvent>& events) {
    Reply last;
    for (const RawEvent& e : events) last = field.input(e, state);
    return last;
  }
};

TEST_F(TextFieldTest, EditingKeysMoveTheCaretAndSelection) {
  struct Case {
    const char* what;
    std::string initial;
    std::vector<RawEvent> keys;
    std::string text;
    std::size_t caret, anchor;
  };
  // Cases without Home or End act on the full initial selection, which is why a single Backspace
  // empties "abc". In the third case End puts caret and anchor at 3, shift-left moves the caret to
  // 2, and a plain left then drops the selection at its start, 2, without going on to 1.
  const Case cases[] = {
      {"new field selects all; typing replaces it", "Pad", {typed('x')}, "x", 1, 1},
      {"shift-left from the end selects the last character",
       "abc",
       {named("End"), named("ArrowLeft", SHIFT)},
       "abc",
       2,
       3},
      {"left collapses a selection to its start, no further",
       "abc",
       {named("End"), named("ArrowLeft", SHIFT), named("ArrowLeft")},
       "abc",
       2,
       2},
      {"right collapses a selection to its end", "abc", {named("ArrowRight")}, "abc", 3, 3},
      {"left from a collapsed caret moves one",
       "abc",
       {named("End"), named("ArrowLeft")},
       "abc",
       2,
       2},
      {"left stops at 0", "ab", {named("Home"), named("ArrowLeft")}, "ab", 0, 0},
      {"right stops at the end", "ab", {named("End"), named("ArrowRight")}, "ab", 2, 2},
      {"backspace at 0 does nothing", "abc", {named("Home"), named("Backspace")}, "abc", 0, 0},
      {"backspace deletes before the caret", "abc", {named("End"), named("Backspace")}, "ab", 2, 2},
      {"backspace deletes the selection", "abc", {named("Backspace")}, "", 0, 0},
      {"delete at the end does nothing", "abc", {named("End"), named("Delete")}, "abc", 3, 3},
      {"delete removes after the caret", "abc", {named("Home"), named("Delete")}, "bc", 0, 0},
      {"up goes home, down to the end", "abc", {named("ArrowUp"), named("ArrowDown")}, "abc", 3, 3},
      {"shift-home selects back to the start",
       "abc",
       {named("End"), named("ArrowLeft"), named("Home", SHIFT)},
       "abc",
       0,
       2},
      {"command-A selects all", "abc", {named("Home"), typed('A', COMMAND)}, "abc", 3, 0},
      {"other command characters are ignored",
       "abc",
       {named("End"), typed('v', COMMAND)},
       "abc",
       3,
       3},
      {"control characters are not typed", "", {typed(U'\t'), typed(0x7f), typed(0x85)}, "", 0, 0},
      {"no surrogates or values past Unicode", "", {typed(0xD800), typed(0x110000)}, "", 0, 0},
      {"characters count, not bytes",
       "éü",
       {named("End"), named("ArrowLeft", SHIFT), typed(U'ß')},
       "éß",
       2,
       2},
      {"typing inserts at the caret",
       "ac",
       {named("Home"), named("ArrowRight"), typed('b')},
       "abc",
       2,
       2},
  };
  for (const Case& c : cases) {
    // The callback can be null because no case sends Enter.
    TextField field({0, 0, 200, 20}, c.initial, nullptr);
    send(field, c.keys);
    EXPECT_EQ(field.text(), c.text) << c.what;
    EXPECT_EQ(field.caret(), c.caret) << c.what;
    EXPECT_EQ(field.anchor(), c.anchor) << c.what;
  }
}

TEST_F(TextFieldTest, RepliesAndKeysItDoesNotKnow) {
  TextField field({0, 0, 200, 20}, "abc", nullptr);
  EXPECT_TRUE(field.takes_text());
  EXPECT_EQ(field.cursor(5, 5), weftline_core::CursorShape::Text);
  // This also drops the initial selection and leaves the caret at 0. Any key below that typed or
  // deleted something would show in the text check at the end.
  EXPECT_EQ(send(field, {named("ArrowLeft")}).kind(), Kind::Redraw);
  for (std::string_view name : {"Escape", "Tab", "PageUp", "PageDown", "F5"}) {
    EXPECT_EQ(send(field, {named(name)}).kind(), Kind::Nothing) << name;
  }
  EXPECT_EQ(field.input(RawEvent::key_named(0, "x", false), state).kind(), Kind::Nothing)
      << "releases type nothing";
  EXPECT_EQ(field.input(RawEvent::wheel(0, 5, 5, 0, 1), state).kind(), Kind::Nothing);
  EXPECT_EQ(field.text(), "abc");
}

TEST_F(TextFieldTest, SixtyFourCharactersAtMost) {
  const std::string full(64, 'a');
  TextField field({0, 0, 200, 20}, full + "bcd", nullptr);
  EXPECT_EQ(field.text(), full) << "a longer initial text is cut";
  // End comes first because typing over the initial selection would replace the text instead of
  // meeting the limit.
  send(field, {named("End"), typed('z')});
  EXPECT_EQ(field.text(), full) << "full and nothing selected";
  // The selected character makes room for the new one, so the length stays at 64.
  send(field, {named("ArrowLeft", SHIFT), typed('z')});
  EXPECT_EQ(field.text(), std::string(63, 'a') + "z") << "a selection is replaced";

  // 70 accented letters are 140 bytes. Stopping at 64 characters shows that the limit doesn't
  // count bytes, and set_text() selects everything again, as a new field does.
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  field.set_text(accents);
  EXPECT_EQ(field.char_count(), 64u);
  EXPECT_EQ(field.caret(), 64u);
  EXPECT_EQ(field.anchor(), 0u);
}

TEST_F(TextFieldTest, DamagedInitialTextReadsAsReplacementCharacters) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  TextField field({0, 0, 200, 20},
                  "a\xff"
                  "b",
                  nullptr);
  // The stray byte counts as one character, U+FFFD, which takes three bytes in UTF-8.
  EXPECT_EQ(field.char_count(), 3u);
  EXPECT_EQ(field.text(),
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(TextFieldTest, EnterHandsTheTextToTheOwner) {
  std::string seen;
  // The callback's return value is what input() replies for Enter, so the owner decides whether
  // the field closes.
  TextField field({0, 0, 200, 20}, "Pad", [&](const std::string& text, EditorState&) {
    seen = text;
    return Reply::close();
  });
  // "Pad" is still selected, so the typed character replaces it before Enter is sent.
  EXPECT_EQ(send(field, {typed('!'), named("Enter")}).kind(), Kind::Close);
  EXPECT_EQ(seen, "!");
  EXPECT_EQ(field.text(), "!");
  TextField silent({0, 0, 200, 20}, "Pad", nullptr);
  EXPECT_EQ(send(silent, {named("Enter")}).kind(), Kind::Nothing);
}

TEST_F(TextFieldTest, PressPlacesTheCaretAndDragsSelect) {
  const Rect r{100, 50, 200, 20};
  TextField field(r, "hello world", nullptr);
  // This is left of the text's start, so the caret goes to boundary 0, and without shift the
  // anchor goes with it.
  EXPECT_EQ(field.input(RawEvent::press(0, r.x + 1, 60), state).kind(), Kind::Redraw);
  EXPECT_EQ(field.caret(), 0u);
  EXPECT_EQ(field.anchor(), 0u);

  // 20 units past the end of the text, where the caret has to stop at 11. The sum leaves out
  // scroll(), so it holds only while the text fits the field.
  const float end_x = r.x + 6 + field.x_of(11) + 20;
  Reply moved = field.input(RawEvent::move(0, end_x, 60), state);
  ASSERT_EQ(moved.kind(), Kind::Damage);
  EXPECT_EQ(moved.rects().at(0), r);
  EXPECT_EQ(field.caret(), 11u);
  EXPECT_EQ(field.anchor(), 0u) << "the drag grows the selection";
  field.input(RawEvent::release(0, end_x, 60), state);
  EXPECT_EQ(field.input(RawEvent::move(0, r.x, 60), state).kind(), Kind::Nothing);
  EXPECT_EQ(field.caret(), 11u) << "released: moves select nothing";

  // The nearest boundary wins: just right of the middle of "h" is after it.
  const float h_mid = r.x + 6 + field.x_of(1) / 2;
  field.input(RawEvent::press(0, h_mid + 0.5f, 60), state);
  field.input(RawEvent::release(0, h_mid + 0.5f, 60), state);
  EXPECT_EQ(field.caret(), 1u);
  const float after_o = r.x + 6 + field.x_of(5);
  // The click before this left caret and anchor at 1. With shift only the caret moves, to 5, which
  // selects "ello".
  field.input(RawEvent::press(0, after_o, 60, weftline_core::BUTTON_PRIMARY, SHIFT), state);
  EXPECT_EQ(field.caret(), 5u);
  EXPECT_EQ(field.anchor(), 1u) << "shift extends from the old anchor";
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCaretInside) {
  const Rect r{0, 0, 80, 20};
  // The text is inset by 6 on both sides, which leaves 80 - 12 = 68 units to show it in.
  const float visible = r.w - 12;
  TextField field(r, "The quick brown fox jumps over the lazy dog", nullptr);
  send(field, {named("End")});
  const float end = field.x_of(field.char_count());
  ASSERT_GT(end, visible);
  // The field scrolls just far enough to put the caret at the right end of the visible part.
  // x_of() doesn't include the scroll, so the two can be compared.
  EXPECT_FLOAT_EQ(field.scroll(), end - visible);
  send(field, {named("Home")});
  EXPECT_EQ(field.scroll(), 0.0f);
  send(field, {named("End")});
  // Enough text is left to overflow the field, so the scroll shrinks with the text but doesn't
  // reach 0.
  for (int i = 0; i < 10; ++i) send(field, {named("Backspace")});
  const float shorter = field.x_of(field.char_count());
  EXPECT_FLOAT_EQ(field.scroll(), shorter - visible) << "deleting scrolls back";
  send(field, {named("Home", SHIFT), named("Delete")});
  EXPECT_EQ(field.scroll(), 0.0f) << "never past the text's end";
}

TEST_F(TextFieldTest, DrawsSelectionCaretAndTextInsideTheField) {
  const Rect r{10, 10, 120, 20};
  for (float scale : {1.0f, 2.0f}) {
    TextField field(r, "Warm Pad", nullptr);
    // Rendered before any key is sent, while the whole text is still selected.
    auto selected = panel_pictures::render(field, 140, 40, scale);
    selected.keep("textfield_selected");
    // End drops the selection, so the second picture has a bare caret after "Warm Pad 2".
    send(field, {named("End"), typed(' '), typed('2')});
    auto caret = panel_pictures::render(field, 140, 40, scale);
    caret.keep("textfield_caret");
    // The text has changed since the first picture, but it still starts with the same letter, so
    // x_of(1) holds for both.
    const float sel_x = r.x + 6 + field.x_of(1) / 2;  // inside the first letter's cell, at its top
    // 20 is the middle of the field, 10 + 20 / 2. The point probed is at about 12.55, above most
    // of the letter's strokes, so that it meets the fill.
    const float line_top = 20 - 15.895f / 2 + 0.5f;
    EXPECT_GT(weftline_core::pixel_red(selected.at(sel_x, line_top)),
              weftline_core::pixel_green(selected.at(sel_x, line_top)) + 40)
        << "the selection fill is red, scale " << scale;
    // The field covers x 10 to 130 and y 10 to 30. These strips above and to the right of it have
    // to stay empty.
    EXPECT_FALSE(caret.touched({0, 0, 140, 9.5f}));
    EXPECT_FALSE(caret.touched({131, 0, 9, 40}));
    // The caret's position is rounded to a whole device pixel, so at scale 2 it can fall on half
    // units; the probe has to round in the same way.
    const float caret_x = std::round((r.x + 6 + field.x_of(field.char_count())) * scale) / scale;
    EXPECT_EQ(caret.at(caret_x, 20), weftline_core::pixel(237, 237, 237, 255)) << scale;
  }
}

}  // namespace
}  // namespace weftline
