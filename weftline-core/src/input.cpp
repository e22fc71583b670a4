// Key names, raw event constructors and the wheel's pixel-to-line conversion.
#include "weftline_core/input.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "weftline_core/utf8.hpp"

namespace weftline_core {
namespace {

// Translates key names into Key values, fills in RawEvent records and converts wheel pixels to
// lines. Each RawEvent maker starts from a default-constructed event and sets the fields its kind
// uses, so the others keep their defaults. Several makers build on press or move and then
// overwrite the kind. key_named relies on Key::from_name, and an empty answer from it leaves the
// event's kind at its default. Nothing is remembered between calls.
constexpr std::array<std::pair<std::string_view, Key::Named>, 13> NAMED_KEYS = {{
    {"Enter", Key::Named::Enter},
    {"Escape", Key::Named::Escape},
    {"Backspace", Key::Named::Backspace},
    {"Delete", Key::Named::Delete},
    {"Tab", Key::Named::Tab},
    {"ArrowUp", Key::Named::ArrowUp},
    {"ArrowDown", Key::Named::ArrowDown},
    {"ArrowLeft", Key::Named::ArrowLeft},
    {"ArrowRight", Key::Named::ArrowRight},
    {"Home", Key::Named::Home},
    {"End", Key::Named::End},
    {"PageUp", Key::Named::PageUp},
    {"PageDown", Key::Named::PageDown},
}};

// Keys that only modify others: pressing them alone means nothing to a control.
constexpr std::array<std::string_view, 7> MODIFIER_KEYS = {
    "Fn", "Alt", "Meta", "Shift", "Control", "AltGraph", "CapsLock"};

// The code point of `text` when it is exactly one well-formed UTF-8 sequence.
std::optional<char32_t> single_code_point(std::string_view text) {
  // Empty text holds no code point, so it is turned away before decode_utf8 reads at position 0.
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  const auto c = decode_utf8(text, pos);
  // Text left over after the first sequence means a longer name: "ab" stops at position 1 of 2 and
  // yields nothing.
  if (pos != text.size()) return std::nullopt;
  return c;
}

}  // namespace

// The order is named keys, modifiers, single characters, then the catch-all. Matching is exact, so
// "enter" misses the table and, being several code points, becomes Key::other(). An empty optional
// is returned for modifiers alone; an empty name also ends as Key::other().
std::optional<Key> Key::from_name(std::string_view name) {
  for (const auto& [text, named] : NAMED_KEYS) {
    if (name == text) return Key::of(named);
  }
  for (std::string_view modifier : MODIFIER_KEYS) {
    if (name == modifier) return std::nullopt;
  }
  if (const auto c = single_code_point(name)) return Key::character(*c);
  return Key::other();
}

RawEvent RawEvent::press(double t, float x, float y, uint8_t button, Modifiers m, uint32_t detail) {
  RawEvent e;
  e.kind = RawKind::Press;
  e.time_ms = t;
  e.x = x;
  e.y = y;
  e.button = button;
  e.modifiers = m;
  e.detail = detail;
  return e;
}

RawEvent RawEvent::release(double t, float x, float y, uint8_t button, Modifiers m,
                           uint32_t detail) {
  RawEvent e = press(t, x, y, button, m, detail);
  e.kind = RawKind::Release;
  return e;
}

RawEvent RawEvent::move(double t, float x, float y, Modifiers m) {
  RawEvent e;
  e.kind = RawKind::Move;
  e.time_ms = t;
  e.x = x;
  e.y = y;
  e.modifiers = m;
  return e;
}

RawEvent RawEvent::leave(double t) {
  RawEvent e;
  e.kind = RawKind::Leave;
  e.time_ms = t;
  return e;
}

RawEvent RawEvent::wheel(double t, float x, float y, float dx_lines, float dy_lines, Modifiers m) {
  // The deltas are stored as lines, so pixel deltas have to pass through wheel_lines first.
  RawEvent e = move(t, x, y, m);
  e.kind = RawKind::Wheel;
  e.dx = dx_lines;
  e.dy = dy_lines;
  return e;
}

RawEvent RawEvent::key_named(double t, std::string_view name, bool pressed, Modifiers m) {
  RawEvent e;
  e.time_ms = t;
  e.modifiers = m;
  e.pressed = pressed;
  // For a modifier the kind and key stay at their defaults, though time, modifiers and pressed are
  // already set.
  if (const auto key = Key::from_name(name)) {
    e.kind = RawKind::Key;
    e.key = *key;
  }
  return e;
}

RawEvent RawEvent::focus_lost(double t) {
  RawEvent e;
  e.kind = RawKind::FocusLost;
  e.time_ms = t;
  return e;
}

RawEvent RawEvent::drop_files(double t, float x, float y, std::vector<std::string> paths) {
  RawEvent e = move(t, x, y);
  e.kind = RawKind::DropFiles;
  e.paths = std::move(paths);
  return e;
}

RawEvent RawEvent::drop_data(double t, float x, float y, std::vector<uint32_t> items) {
  RawEvent e = move(t, x, y);
  e.kind = RawKind::DropData;
  e.items = std::move(items);
  return e;
}

float wheel_lines(float delta_px, float scale) noexcept {
  // A zero, negative, infinite or NaN scale counts as 1, which keeps the divisor above zero. At
  // scale 2, 96 pixels become 96 / 32 = 3 lines.
  const float s = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  return delta_px / (16.0f * s);
}

}  // namespace weftline_core
