// Key codes of X key events as key names, through the keyboard's own keymap (xkbcommon).
#include "keyboard.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace weftline_host_native {

// Turns X key codes into key names using the keymap of the X server's core keyboard. The
// constructor builds a context, a keymap and a state, each from the one before, and stops at the
// first failure. The name lookup then loads the event's modifiers into that state, asks it for a
// keysym, and tries the table of named keys before the keysym's own text.
void Keyboard::ContextRelease::operator()(xkb_context* p) const noexcept { xkb_context_unref(p); }
void Keyboard::KeymapRelease::operator()(xkb_keymap* p) const noexcept { xkb_keymap_unref(p); }
void Keyboard::StateRelease::operator()(xkb_state* p) const noexcept { xkb_state_unref(p); }

Keyboard::Keyboard(xcb_connection_t* c) {
  // The XKB extension must be set up on the connection before the other xkb_x11 calls can use it.
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                   nullptr)) {
    return;
  }
  const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
  if (device < 0) return;
  context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!context_) return;
  keymap_.reset(
      xkb_x11_keymap_new_from_device(context_.get(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap_) return;
  // The state is made last, so a null state_ stands for a failure at any step.
  state_.reset(xkb_x11_state_new_from_device(keymap_.get(), c, device));
}

Keyboard::~Keyboard() = default;

// The low eight bits of core_state are the modifiers and bits 13 and 14 the group: 0x2001 gives
// modifier mask 0x01 and group 1. Each call replaces the whole mask, so nothing carries over from
// an earlier key.
std::string Keyboard::name(xcb_keycode_t code, uint16_t core_state) {
  if (!state_) return "Unidentified";
  // The core event's state carries the modifiers and the group at the time of the key.
  xkb_state_update_mask(state_.get(), core_state & 0xff, 0, 0, 0, 0, (core_state >> 13) & 3);
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_.get(), code);
  // The table goes first because keys such as Enter and Escape would otherwise yield control
  // characters, which are rejected below.
  if (std::string named = named_key(sym); !named.empty()) return named;
  std::array<char, 8> text{};
  // The length counts the terminating NUL: "é" gives 3, while 0 means no text and a negative value
  // a buffer too small.
  const int length = xkb_keysym_to_utf8(sym, text.data(), text.size());
  // One printable character; control characters have no text of their own.
  if (length > 1 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f) {
    return std::string(text.data());
  }
  return "Unidentified";
}

// Left, right and keypad variants share one name; a keysym outside the table gives an empty
// string, which sends the caller on to the key's text.
std::string named_key(uint32_t keysym) {
  static constexpr std::pair<uint32_t, const char*> NAMES[] = {
      {XKB_KEY_Return, "Enter"},
      {XKB_KEY_KP_Enter, "Enter"},
      {XKB_KEY_Escape, "Escape"},
      {XKB_KEY_BackSpace, "Backspace"},
      {XKB_KEY_Delete, "Delete"},
      {XKB_KEY_KP_Delete, "Delete"},
      {XKB_KEY_Tab, "Tab"},
      {XKB_KEY_ISO_Left_Tab, "Tab"},
      {XKB_KEY_Up, "ArrowUp"},
      {XKB_KEY_Down, "ArrowDown"},
      {XKB_KEY_Left, "ArrowLeft"},
      {XKB_KEY_Right, "ArrowRight"},
      {XKB_KEY_KP_Up, "ArrowUp"},
      {XKB_KEY_KP_Down, "ArrowDown"},
      {XKB_KEY_KP_Left, "ArrowLeft"},
      {XKB_KEY_KP_Right, "ArrowRight"},
      {XKB_KEY_Home, "Home"},
      {XKB_KEY_End, "End"},
      {XKB_KEY_KP_Home, "Home"},
      {XKB_KEY_KP_End, "End"},
      {XKB_KEY_Prior, "PageUp"},
      {XKB_KEY_Next, "PageDown"},
      {XKB_KEY_KP_Prior, "PageUp"},
      {XKB_KEY_KP_Next, "PageDown"},
      {XKB_KEY_Shift_L, "Shift"},
      {XKB_KEY_Shift_R, "Shift"},
      {XKB_KEY_Control_L, "Control"},
      {XKB_KEY_Control_R, "Control"},
      {XKB_KEY_Alt_L, "Alt"},
      {XKB_KEY_Alt_R, "Alt"},
      {XKB_KEY_Meta_L, "Meta"},
      {XKB_KEY_Meta_R, "Meta"},
      {XKB_KEY_Super_L, "Meta"},
      {XKB_KEY_Super_R, "Meta"},
      {XKB_KEY_ISO_Level3_Shift, "AltGraph"},
      {XKB_KEY_Mode_switch, "AltGraph"},
      {XKB_KEY_Caps_Lock, "CapsLock"},
  };
  for (const auto& [sym, name] : NAMES) {
    if (sym == keysym) return name;
  }
  return {};
}

}  // namespace weftline_host_native
