// The shell's input events as the editor's raw input: kinds, logical positions at the window's
// scale, wheel lines, keys and modifiers.
#include "weftline_host_native/translate.hpp"

#include <gtest/gtest.h>

namespace {

using weftline_core::Key;
using weftline_core::Modifiers;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using namespace weftline_host_native;

// A fresh Translator for each row keeps the position and modifiers of one event out of the next.
// The time handed to translate must come back unchanged in every result, the ignored ones
// included. Shift and Control arrive as key input but count as Ignored, so a modifier pressed
// alone never reaches the editor as a key.
TEST(Translator, EachShellEventBecomesItsRawKind) {
  const struct {
    ShellEvent event;
    RawKind kind;
  } cases[] = {
      {PointerMoved{10, 20, {}}, RawKind::Move},
      {ButtonPressed{0, 1, {}}, RawKind::Press},
      {ButtonReleased{1, 3, {}}, RawKind::Release},
      {WheelScrolled{0, 1, false, {}}, RawKind::Wheel},
      {PointerLeft{}, RawKind::Leave},
      {FilesDropped{{"/tmp/Pad.PRESET"}, 5, 5}, RawKind::DropFiles},
      {KeyInput{"Enter", {}, true}, RawKind::Key},
      {FocusLost{}, RawKind::FocusLost},
      // What the editor has no use for.
      {PointerEntered{}, RawKind::Ignored},
      {DragOver{3, 4, true}, RawKind::Ignored},
      {DragOver{3, 4, false}, RawKind::Ignored},
      {DragLeft{}, RawKind::Ignored},
      {FocusGained{}, RawKind::Ignored},
      {KeyInput{"Shift", {}, true}, RawKind::Ignored},
      {KeyInput{"Control", {}, false}, RawKind::Ignored},
  };
  for (const auto& c : cases) {
    Translator t;
    const RawEvent raw = t.translate(c.event, 1234.5);
    // index() is the place of the event's type among the alternatives of ShellEvent, not the row
    // of the table: both DragOver rows print the same number.
    EXPECT_EQ(raw.kind, c.kind) << "shell event #" << c.event.index();
    EXPECT_EQ(raw.time_ms, 1234.5);
  }
}

TEST(Translator, PositionsAreWindowPixelsDividedByZoomTimesScale) {
  Translator t;
  // Zoom and window scale multiply, so 250 / 2.5 gives 100 and 105 / 2.5 gives 42.
  t.rescale(1.25, 2.0);  // 2.5 window pixels per logical unit
  RawEvent moved = t.translate(PointerMoved{250.0, 105.0, {}}, 0);
  EXPECT_FLOAT_EQ(moved.x, 100.0f);
  EXPECT_FLOAT_EQ(moved.y, 42.0f);

  // Buttons and the wheel happen where the pointer last moved.
  for (const ShellEvent& e :
       {ShellEvent{ButtonPressed{0, 1, {}}}, ShellEvent{ButtonReleased{0, 1, {}}},
        ShellEvent{WheelScrolled{0, 1, false, {}}}}) {
    // These shell events have no coordinates of their own, so the translator has to remember the
    // last move between calls.
    const RawEvent raw = t.translate(e, 0);
    EXPECT_FLOAT_EQ(raw.x, 100.0f);
    EXPECT_FLOAT_EQ(raw.y, 42.0f);
  }

  // A drop carries its own position.
  const RawEvent dropped = t.translate(FilesDropped{{"/a/Pad.PRESET", "/b c"}, 50.0, 25.0}, 0);
  // 50 / 2.5 is 20 and 25 / 2.5 is 10. The drop point differs from the remembered (100, 42) on
  // purpose: reusing the pointer's position would fail here.
  EXPECT_FLOAT_EQ(dropped.x, 20.0f);
  EXPECT_FLOAT_EQ(dropped.y, 10.0f);
  EXPECT_EQ(dropped.paths, (std::vector<std::string>{"/a/Pad.PRESET", "/b c"}));
}

// A position remembered under the old scale would point elsewhere under the new one, so rescale
// drops it and presses report -1, -1 until the pointer moves again. The next move counts at the
// new scale: 300 / (2.0 * 1.0) is 150.
TEST(Translator, APressRightAfterAScaleChangeIsAtNoPosition) {
  Translator t;
  t.translate(PointerMoved{300.0, 200.0, {}}, 0);
  t.rescale(2.0, 1.0);
  const RawEvent pressed = t.translate(ButtonPressed{0, 1, {}}, 0);
  EXPECT_EQ(pressed.x, -1.0f);
  EXPECT_EQ(pressed.y, -1.0f);
  EXPECT_FLOAT_EQ(t.translate(PointerMoved{300.0, 200.0, {}}, 0).x, 150.0f);
}

// A pixel delta is divided by 16 times the window scale: 32 / (16 * 2.0) is 1 line, -48 / 16 is -3
// and 24 / (16 * 1.5) is 1. The third field of WheelScrolled says whether the deltas are pixels.
TEST(Translator, PixelWheelDeltasBecomeLinesAtTheWindowScale) {
  const struct {
    WheelScrolled wheel;
    double window_scale;
    float dx, dy;
  } cases[] = {
      {{0.0f, 32.0f, true, {}}, 2.0, 0.0f, 1.0f},  // 16 logical units a line
      {{-48.0f, 16.0f, true, {}}, 1.0, -3.0f, 1.0f}, {{0.0f, 24.0f, true, {}}, 1.5, 0.0f, 1.0f},
      {{0.0f, -1.0f, false, {}}, 2.0, 0.0f, -1.0f},  // already lines: unchanged
      {{0.5f, 0.0f, false, {}}, 1.0, 0.5f, 0.0f},
  };
  for (const auto& c : cases) {
    Translator t;
    // If the zoom of 1.5 counted, the first row would give 32 / 48, about 0.67, instead of 1.
    t.rescale(1.5, c.window_scale);  // the zoom plays no part in lines
    const RawEvent raw = t.translate(c.wheel, 0);
    EXPECT_FLOAT_EQ(raw.dx, c.dx) << c.wheel.dx << " at " << c.window_scale;
    EXPECT_FLOAT_EQ(raw.dy, c.dy) << c.wheel.dy << " at " << c.window_scale;
  }
}

// Buttons 8 and 9 both arrive as button 3, and only the detail tells them apart. For buttons 0 to
// 2 the detail stays 0 whatever the X number is, on press and release alike.
TEST(Translator, ButtonsKeepTheirNumberAndOnlyOtherButtonsTheirDetail) {
  Translator t;
  const struct {
    uint8_t button;
    uint32_t x_button;
    uint32_t detail;
  } cases[] = {{0, 1, 0}, {1, 3, 0}, {2, 2, 0}, {3, 8, 8}, {3, 9, 9}};
  for (const auto& c : cases) {
    const RawEvent pressed = t.translate(ButtonPressed{c.button, c.x_button, {}}, 0);
    const RawEvent released = t.translate(ButtonReleased{c.button, c.x_button, {}}, 0);
    for (const RawEvent& raw : {pressed, released}) {
      EXPECT_EQ(raw.button, c.button);
      EXPECT_EQ(raw.detail, c.detail) << "X button " << c.x_button;
    }
  }
}

// The raw modifiers have a fourth flag that follows the third. One translator serves all rows, so
// a flag left over from the row before would show up, as between the second and third rows.
TEST(Translator, ControlAlsoSetsCommand) {
  Translator t;
  const struct {
    ShellModifiers shell;
    Modifiers raw;
  } cases[] = {
      {{false, false, false}, {false, false, false, false}},
      {{true, false, false}, {true, false, false, false}},
      {{false, true, false}, {false, true, false, false}},
      {{false, false, true}, {false, false, true, true}},
      {{true, true, true}, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.translate(PointerMoved{1, 1, c.shell}, 0).modifiers, c.raw);
    EXPECT_EQ(t.translate(ButtonPressed{0, 1, c.shell}, 0).modifiers, c.raw);
    EXPECT_EQ(t.translate(WheelScrolled{0, 1, false, c.shell}, 0).modifiers, c.raw);
    EXPECT_EQ(t.translate(KeyInput{"x", c.shell, true}, 0).modifiers, c.raw);
  }
}

// A name of one character becomes that character, counted in code points: the two bytes C3 A9 are
// U+00E9. A longer name without a key of its own, such as F5, still gives an event of kind Key,
// with Key::other().
TEST(Translator, KeyNamesBecomeKeys) {
  const struct {
    const char* name;
    Key key;
  } cases[] = {
      {"Enter", Key::of(Key::Named::Enter)},
      {"ArrowUp", Key::of(Key::Named::ArrowUp)},
      {"PageDown", Key::of(Key::Named::PageDown)},
      {"a", Key::character(U'a')},
      {"\xc3\xa9", Key::character(U'\u00e9')},  // a two-byte character
      {"F5", Key::other()},
      {"Unidentified", Key::other()},
  };
  for (const auto& c : cases) {
    Translator t;
    for (bool down : {true, false}) {
      const RawEvent raw = t.translate(KeyInput{c.name, {}, down}, 0);
      ASSERT_EQ(raw.kind, RawKind::Key) << c.name;
      EXPECT_EQ(raw.key, c.key) << c.name;
      EXPECT_EQ(raw.pressed, down) << c.name;
    }
  }
}

}  // namespace
