// Pointer shapes the editor asks the window for, and each control kind's own shape.
#pragma once

#include <cstdint>

#include "weftline_core/layout.hpp"

namespace weftline_core {

enum class CursorShape : uint8_t {
  Arrow = 0,
  Hand = 1,
  Grabbing = 2,
  ResizeUpDown = 3,
  ResizeLeftRight = 4,
  ResizeNwSe = 5,  // diagonal, north-west to south-east
  ResizeNeSw = 6,  // diagonal, north-east to south-west
  Text = 7,
  KindDefault = 8,  // from a binding: whatever the control's kind uses
};

// Knobs, faders and selectors move up and down; switches, tabs and fields are pressed; display
// controls take no input.
constexpr CursorShape default_cursor(ControlKind::Tag kind) {
  using Tag = ControlKind::Tag;
  switch (kind) {
    case Tag::Knob:
    case Tag::Fader:
    case Tag::Selector:
      return CursorShape::ResizeUpDown;
    case Tag::Toggle:
    case Tag::Button:
    case Tag::Dropdown:
    case Tag::Preset:
    case Tag::Action:
    case Tag::Radio:
    case Tag::Tab:
      return CursorShape::Hand;
    case Tag::Scope:
    case Tag::Meter:
    case Tag::Canvas:
      return CursorShape::Arrow;
  }
  return CursorShape::Arrow;
}

// A binding's answer made concrete for its control.
constexpr CursorShape resolve_cursor(CursorShape shape, ControlKind::Tag kind) {
  return shape == CursorShape::KindDefault ? default_cursor(kind) : shape;
}

}  // namespace weftline_core
