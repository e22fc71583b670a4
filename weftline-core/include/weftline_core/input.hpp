// Input vocabulary of the editor: the window's raw events, modifiers, keys, and the per-control
// events that the gesture recognizer makes of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "weftline_core/layout.hpp"

namespace weftline_core {

// Four bytes; on this platform `command` is set together with `control`.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool control = false;
  bool command = false;
  bool operator==(const Modifiers&) const = default;
};

// 0 primary (left), 1 secondary (right), 2 middle, 3 any other: its identity is the detail.
inline constexpr uint8_t BUTTON_PRIMARY = 0;
inline constexpr uint8_t BUTTON_SECONDARY = 1;
inline constexpr uint8_t BUTTON_MIDDLE = 2;
inline constexpr uint8_t BUTTON_OTHER = 3;

// A key as the editor understands it: a character, one of thirteen named keys, or another key.
struct Key {
  enum class Tag : uint8_t { Char, Named, Other };
  enum class Named : uint8_t {
    Enter,
    Escape,
    Backspace,
    Delete,
    Tab,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Home,
    End,
    PageUp,
    PageDown,
  };
  Tag tag = Tag::Other;
  char32_t ch = 0;             // Char only
  Named named = Named::Enter;  // Named only

  static constexpr Key character(char32_t c) { return {Tag::Char, c, Named::Enter}; }
  static constexpr Key of(Named n) { return {Tag::Named, 0, n}; }
  static constexpr Key other() { return {}; }
  // The window's key name: the named keys by their names, one character (one UTF-8 code point) as
  // itself, modifier keys ("Shift", "Control", ...) as no key at all, anything else as the other
  // key.
  static std::optional<Key> from_name(std::string_view name);
  bool operator==(const Key&) const = default;
};

// Raw input from the window, in logical units and milliseconds.
enum class RawKind : uint8_t {
  DropFiles = 0,
  DropData = 1,
  Press = 2,
  Release = 3,
  Move = 4,
  Leave = 5,
  Wheel = 6,
  Key = 7,
  FocusLost = 8,
  Ignored = 9,
};

struct RawEvent {
  RawKind kind = RawKind::Ignored;
  double time_ms = 0.0;
  Modifiers modifiers;
  float x = 0.0f;  // position: drops, press, release, move, wheel
  float y = 0.0f;
  uint8_t button = BUTTON_PRIMARY;
  uint32_t detail = 0;  // identity of an "other" button
  float dx = 0.0f;      // wheel, in lines
  float dy = 0.0f;
  Key key;
  bool pressed = false;
  std::vector<std::string> paths;  // DropFiles
  std::vector<uint32_t> items;     // DropData

  static RawEvent press(double t, float x, float y, uint8_t button = BUTTON_PRIMARY,
                        Modifiers m = {}, uint32_t detail = 0);
  static RawEvent release(double t, float x, float y, uint8_t button = BUTTON_PRIMARY,
                          Modifiers m = {}, uint32_t detail = 0);
  static RawEvent move(double t, float x, float y, Modifiers m = {});
  static RawEvent leave(double t);
  static RawEvent wheel(double t, float x, float y, float dx_lines, float dy_lines,
                        Modifiers m = {});
  // A key by the window's key name; a modifier key's name gives an ignored event.
  static RawEvent key_named(double t, std::string_view name, bool pressed, Modifiers m = {});
  static RawEvent focus_lost(double t);
  static RawEvent drop_files(double t, float x, float y, std::vector<std::string> paths);
  static RawEvent drop_data(double t, float x, float y, std::vector<uint32_t> items);
};

// A window's pixel wheel delta in lines: 16 logical units make a line.
float wheel_lines(float delta_px, float scale) noexcept;

// ---- control events: what one control receives (tag = variant index) ----
struct DropFiles {
  std::vector<std::string> paths;
  bool operator==(const DropFiles&) const = default;
};
struct DropData {
  std::vector<uint32_t> items;
  bool operator==(const DropData&) const = default;
};
struct Press {
  Modifiers modifiers;
  float x = 0.0f;
  float y = 0.0f;
  uint8_t button = BUTTON_PRIMARY;
  uint32_t detail = 0;
  bool operator==(const Press&) const = default;
};
struct Release {
  Modifiers modifiers;
  float x = 0.0f;
  float y = 0.0f;
  uint8_t button = BUTTON_PRIMARY;
  uint32_t detail = 0;
  bool operator==(const Release&) const = default;
};
struct Click {
  Modifiers modifiers;
  uint8_t count = 1;  // 1 for a single click, 2 for a double click, saturating at 255
  bool operator==(const Click&) const = default;
};
struct DragStart {
  Modifiers modifiers;
  float x = 0.0f;  // the press position
  float y = 0.0f;
  bool operator==(const DragStart&) const = default;
};
struct DragMove {
  Modifiers modifiers;
  float dx = 0.0f;  // since the previous drag event
  float dy = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const DragMove&) const = default;
};
struct DragEnd {
  std::optional<ControlId> target;  // the control under the pointer at release
  Modifiers modifiers;
  bool operator==(const DragEnd&) const = default;
};
struct Wheel {
  Modifiers modifiers;
  float dx = 0.0f;  // lines
  float dy = 0.0f;
  bool operator==(const Wheel&) const = default;
};
struct PointerEnter {
  bool operator==(const PointerEnter&) const = default;
};
struct PointerMove {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PointerMove&) const = default;
};
struct PointerLeave {
  bool operator==(const PointerLeave&) const = default;
};
struct Dwell {
  bool operator==(const Dwell&) const = default;
};
struct KeyEvent {
  Key key;
  bool pressed = false;
  bool operator==(const KeyEvent&) const = default;
};

using ControlEvent =
    std::variant<DropFiles, DropData, Press, Release, Click, DragStart, DragMove, DragEnd, Wheel,
                 PointerEnter, PointerMove, PointerLeave, Dwell, KeyEvent>;

// A control event with the control it is for.
struct ControlInput {
  ControlId control;
  ControlEvent event;
  bool operator==(const ControlInput&) const = default;
};

}  // namespace weftline_core
