// The synthesizer's sprite sets and the sizes of its pictures. The artwork generator draws to these
// sizes and names; the faceplate table points its controls at these skins.
#pragma once

#include <array>
#include <cstddef>

#include "weftline_core/layout.hpp"

namespace zorbel {

// A picture's logical size: its pixel size at scale 1.
struct ArtSize {
  float w = 0.0f;
  float h = 0.0f;
};

// Every picture is stored at these scales, in this order.
inline constexpr std::array<float, 3> ART_SCALES{1.0f, 1.5f, 2.0f};

inline constexpr ArtSize KNOB_SIZE{29.0f, 29.0f};
inline constexpr ArtSize SLOT_85_SIZE{16.0f, 84.81f};
inline constexpr ArtSize SLOT_125_SIZE{16.0f, 124.52f};
inline constexpr ArtSize CAP_SIZE{16.0f, 9.6f};
inline constexpr ArtSize TOGGLE_SIZE{17.0f, 35.0f};
inline constexpr ArtSize BUTTON_SIZE{13.0f, 13.0f};
inline constexpr ArtSize MATRIX_SIZE{60.0f, 22.0f};
inline constexpr ArtSize TAB_SIZE{82.0f, 14.0f};

// The knob's cap has seven-fold detail, so 51 rotations across a seventh of a turn (frames 1-51)
// turn it seamlessly; frame 0 is the pointer drawn over it.
inline constexpr std::size_t KNOB_FRAME_COUNT = 52;
inline constexpr float KNOB_SWEEP = 290.0f;
inline constexpr float KNOB_PERIOD = 360.0f / 7.0f;
// The sweep of every other skin (unused by their widgets, which do not rotate).
inline constexpr float SKIN_SWEEP = 270.0f;

extern const weftline_core::Skin KNOB;
extern const weftline_core::Skin FADER_85;      // slot, lit track, cap
extern const weftline_core::Skin SELECTOR_85;   // slot, cap
extern const weftline_core::Skin SELECTOR_125;  // slot, cap
extern const weftline_core::Skin TOGGLE;        // down (off), up (on)
extern const weftline_core::Skin TOGGLE_3WAY;   // down, middle, up
extern const weftline_core::Skin BUTTON;        // off, on
extern const weftline_core::Skin MOD_MATRIX;    // off, lit
extern const weftline_core::Skin TAB_CHORUS;    // off, on, off-selected, on-selected
extern const weftline_core::Skin TAB_DELAY;
extern const weftline_core::Skin TAB_REVERB;

// Every skin, for tests and tools.
extern const std::array<const weftline_core::Skin*, 11> SKINS;

}  // namespace zorbel
