// Key codes of X key events as key names, through the keyboard's own keymap (xkbcommon).
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace weftline_host_native {

class Keyboard {
 public:
  // A keyboard without the XKB extension names every key "Unidentified".
  explicit Keyboard(xcb_connection_t* connection);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The key's text for a character key, else its standard name ("Enter", "ArrowUp", "Shift").
  std::string name(xcb_keycode_t code, uint16_t core_state);

 private:
  struct ContextRelease {
    void operator()(xkb_context* p) const noexcept;
  };
  struct KeymapRelease {
    void operator()(xkb_keymap* p) const noexcept;
  };
  struct StateRelease {
    void operator()(xkb_state* p) const noexcept;
  };
  std::unique_ptr<xkb_context, ContextRelease> context_;
  std::unique_ptr<xkb_keymap, KeymapRelease> keymap_;
  std::unique_ptr<xkb_state, StateRelease> state_;
};

// The standard name of a key symbol without text, or empty.
std::string named_key(uint32_t keysym);

}  // namespace weftline_host_native
