// Turns the shell's input events into the editor's raw input.
#include "weftline_host_native/translate.hpp"

#include <type_traits>

namespace weftline_host_native {
namespace {

using weftline_core::RawEvent;

// Command goes with control on this platform.
weftline_core::Modifiers modifiers_of(const ShellModifiers& m) {
  // The shell reports one control state and it fills the last two fields, so both are set and
  // cleared together.
  return {m.shift, m.alt, m.control, m.control};
}

// Only "other" buttons need their X button number to tell them apart.
uint32_t detail_of(uint8_t button, uint32_t detail) {
  return button == weftline_core::BUTTON_OTHER ? detail : 0;
}

}  // namespace

// Picks the conversion by the event's type. Only a move updates last_x and last_y; presses,
// releases and wheel events reuse them, so events must pass through the same Translator in the
// order they happened. A file drop uses its own coordinates and leaves the remembered position
// alone.
RawEvent Translator::translate(const ShellEvent& event, double now_ms) {
  // Divides physical pixels by the scale: at a physical_scale of 2, pixel 300 becomes 150.
  const auto logical = [&](double pixels) { return float(pixels / physical_scale); };
  return std::visit(
      [&](const auto& e) -> RawEvent {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, PointerMoved>) {
          last_x = logical(e.x);
          last_y = logical(e.y);
          return RawEvent::move(now_ms, last_x, last_y, modifiers_of(e.modifiers));
        } else if constexpr (std::is_same_v<E, ButtonPressed>) {
          return RawEvent::press(now_ms, last_x, last_y, e.button, modifiers_of(e.modifiers),
                                 detail_of(e.button, e.detail));
        } else if constexpr (std::is_same_v<E, ButtonReleased>) {
          return RawEvent::release(now_ms, last_x, last_y, e.button, modifiers_of(e.modifiers),
                                   detail_of(e.button, e.detail));
        } else if constexpr (std::is_same_v<E, WheelScrolled>) {
          // Deltas already in lines pass through unchanged; pixel deltas are converted with
          // window_scale, not the physical_scale used for positions.
          const auto lines = [&](float delta) {
            return e.in_pixels ? weftline_core::wheel_lines(delta, float(window_scale)) : delta;
          };
          return RawEvent::wheel(now_ms, last_x, last_y, lines(e.dx), lines(e.dy),
                                 modifiers_of(e.modifiers));
        } else if constexpr (std::is_same_v<E, PointerLeft>) {
          return RawEvent::leave(now_ms);
        } else if constexpr (std::is_same_v<E, FilesDropped>) {
          return RawEvent::drop_files(now_ms, logical(e.x), logical(e.y), e.paths);
        } else if constexpr (std::is_same_v<E, KeyInput>) {
          return RawEvent::key_named(now_ms, e.name, e.down, modifiers_of(e.modifiers));
        } else if constexpr (std::is_same_v<E, FocusLost>) {
          return RawEvent::focus_lost(now_ms);
        } else {
          // An event of any other type still yields a RawEvent, default apart from its time, so
          // the caller gets one result for each event.
          RawEvent ignored;
          ignored.time_ms = now_ms;
          return ignored;
        }
      },
      event);
}

}  // namespace weftline_host_native
