// The synthesizer's sprite sets over the embedded pictures of assets/zorbel (drawn by
// zorbel_artwork). Every frame has its three scales, in the order of ART_SCALES.
#include "zorbel/skins.hpp"

#include "art_variants.hpp"

namespace zorbel {
namespace {

using weftline_core::Raster;
using weftline_core::Skin;

using Variants = ArtVariants;

// Ten consecutive knob frames: knob_<d>0 .. knob_<d>9.
#define ZORBEL_KNOB_DECADE(d)                                                                   \
  ZORBEL_VARIANTS(knob_##d##0), ZORBEL_VARIANTS(knob_##d##1), ZORBEL_VARIANTS(knob_##d##2),     \
      ZORBEL_VARIANTS(knob_##d##3), ZORBEL_VARIANTS(knob_##d##4), ZORBEL_VARIANTS(knob_##d##5), \
      ZORBEL_VARIANTS(knob_##d##6), ZORBEL_VARIANTS(knob_##d##7), ZORBEL_VARIANTS(knob_##d##8), \
      ZORBEL_VARIANTS(knob_##d##9)

// Builds the skins from the embedded pictures in three steps. Each picture first becomes a
// Variants entry, then raster() adds its size to make a Raster, and a Skin groups those Rasters
// under a name with a sweep and an offset. A frame is known by its position, so the order of an
// array here is the order seen through Skin::frames. SKINS then lists the finished skins for code
// that has to walk them all. For the knob, five decades give knob_00 to knob_49 and two single
// entries bring the count to 52.
constexpr std::array<Variants, KNOB_FRAME_COUNT> KNOB_VARIANTS{
    ZORBEL_KNOB_DECADE(0), ZORBEL_KNOB_DECADE(1),    ZORBEL_KNOB_DECADE(2),   ZORBEL_KNOB_DECADE(3),
    ZORBEL_KNOB_DECADE(4), ZORBEL_VARIANTS(knob_50), ZORBEL_VARIANTS(knob_51)};

// Slot, lit slot and cap are separate constants rather than one array because the cap has another
// size than the two slot pictures.
constexpr Variants FADER_SLOT = ZORBEL_VARIANTS(fader_85_00);
constexpr Variants FADER_LIT = ZORBEL_VARIANTS(fader_85_01);
constexpr Variants FADER_CAP = ZORBEL_VARIANTS(fader_85_02);
constexpr Variants SELECTOR_85_SLOT = ZORBEL_VARIANTS(selector_85_00);
constexpr Variants SELECTOR_85_CAP = ZORBEL_VARIANTS(selector_85_01);
constexpr Variants SELECTOR_125_SLOT = ZORBEL_VARIANTS(selector_125_00);
constexpr Variants SELECTOR_125_CAP = ZORBEL_VARIANTS(selector_125_01);
constexpr Variants TOGGLE_DOWN = ZORBEL_VARIANTS(toggle_00);
constexpr Variants TOGGLE_UP = ZORBEL_VARIANTS(toggle_01);
constexpr std::array<Variants, 3> TOGGLE_3WAY_VARIANTS{ZORBEL_VARIANTS(toggle_3way_00),
                                                       ZORBEL_VARIANTS(toggle_3way_01),
                                                       ZORBEL_VARIANTS(toggle_3way_02)};
constexpr std::array<Variants, 2> BUTTON_VARIANTS{ZORBEL_VARIANTS(button_00),
                                                  ZORBEL_VARIANTS(button_01)};
constexpr std::array<Variants, 2> MATRIX_VARIANTS{ZORBEL_VARIANTS(mod_matrix_00),
                                                  ZORBEL_VARIANTS(mod_matrix_01)};
constexpr std::array<Variants, 4> TAB_CHORUS_VARIANTS{
    ZORBEL_VARIANTS(tab_chorus_00), ZORBEL_VARIANTS(tab_chorus_01), ZORBEL_VARIANTS(tab_chorus_02),
    ZORBEL_VARIANTS(tab_chorus_03)};
// Frames 0 and 1 are the tab with its lamp off and on. The artwork test compares these two and
// expects a difference only at the right end.
constexpr std::array<Variants, 4> TAB_DELAY_VARIANTS{
    ZORBEL_VARIANTS(tab_delay_00), ZORBEL_VARIANTS(tab_delay_01), ZORBEL_VARIANTS(tab_delay_02),
    ZORBEL_VARIANTS(tab_delay_03)};
constexpr std::array<Variants, 4> TAB_REVERB_VARIANTS{
    ZORBEL_VARIANTS(tab_reverb_00), ZORBEL_VARIANTS(tab_reverb_01), ZORBEL_VARIANTS(tab_reverb_02),
    ZORBEL_VARIANTS(tab_reverb_03)};

#undef ZORBEL_KNOB_DECADE
#undef ZORBEL_VARIANTS

// The size is in layout units, not pixels. A stored picture measures this size times its scale,
// rounded, so a knob frame is 44 pixels wide at scale 1.5 and 58 at scale 2. The leading 0 is the
// source, which the artwork test expects to be 0 for each picture.
constexpr Raster raster(const Variants& v, ArtSize size) { return Raster{0, v, size.w, size.h}; }

// Frames that all share one size.
template <std::size_t N>
constexpr std::array<Raster, N> frames(const std::array<Variants, N>& v, ArtSize size) {
  std::array<Raster, N> out{};
  // Copies by index, so frame i keeps the place of variant i. N comes from the argument, which
  // keeps both arrays the same length.
  for (std::size_t i = 0; i < N; ++i) out[i] = raster(v[i], size);
  return out;
}

constexpr auto KNOB_FRAMES = frames(KNOB_VARIANTS, KNOB_SIZE);
// The cap is frame 2 here but frame 1 in the selectors, which have no lit slot. Swapping entries
// would still compile and would draw the wrong layer.
constexpr std::array<Raster, 3> FADER_85_FRAMES{
    raster(FADER_SLOT, SLOT_85_SIZE), raster(FADER_LIT, SLOT_85_SIZE), raster(FADER_CAP, CAP_SIZE)};
constexpr std::array<Raster, 2> SELECTOR_85_FRAMES{raster(SELECTOR_85_SLOT, SLOT_85_SIZE),
                                                   raster(SELECTOR_85_CAP, CAP_SIZE)};
constexpr std::array<Raster, 2> SELECTOR_125_FRAMES{raster(SELECTOR_125_SLOT, SLOT_125_SIZE),
                                                    raster(SELECTOR_125_CAP, CAP_SIZE)};
// Frame 0 is the lever down, frame 1 the lever up.
constexpr std::array<Raster, 2> TOGGLE_FRAMES{raster(TOGGLE_DOWN, TOGGLE_SIZE),
                                              raster(TOGGLE_UP, TOGGLE_SIZE)};
constexpr auto TOGGLE_3WAY_FRAMES = frames(TOGGLE_3WAY_VARIANTS, TOGGLE_SIZE);
constexpr auto BUTTON_FRAMES = frames(BUTTON_VARIANTS, BUTTON_SIZE);
constexpr auto MATRIX_FRAMES = frames(MATRIX_VARIANTS, MATRIX_SIZE);
constexpr auto TAB_CHORUS_FRAMES = frames(TAB_CHORUS_VARIANTS, TAB_SIZE);
constexpr auto TAB_DELAY_FRAMES = frames(TAB_DELAY_VARIANTS, TAB_SIZE);
constexpr auto TAB_REVERB_FRAMES = frames(TAB_REVERB_VARIANTS, TAB_SIZE);

}  // namespace

// Frame 0 is the pointer layer and frames 1 to 51 are the cap. The 51 cap frames share a period of
// 360/7, about 51.43 degrees, so neighbours lie about 1.01 degrees apart and the last one leads
// back to frame 1.
const Skin KNOB{"knob", KNOB_FRAMES, KNOB_SWEEP, KNOB_PERIOD};
// This skin and those below have no repeating cap, so their offset is 0 and they share SKIN_SWEEP.
const Skin FADER_85{"fader_85", FADER_85_FRAMES, SKIN_SWEEP, 0.0f};
const Skin SELECTOR_85{"selector_85", SELECTOR_85_FRAMES, SKIN_SWEEP, 0.0f};
const Skin SELECTOR_125{"selector_125", SELECTOR_125_FRAMES, SKIN_SWEEP, 0.0f};
const Skin TOGGLE{"toggle", TOGGLE_FRAMES, SKIN_SWEEP, 0.0f};
const Skin TOGGLE_3WAY{"toggle_3way", TOGGLE_3WAY_FRAMES, SKIN_SWEEP, 0.0f};
const Skin BUTTON{"button", BUTTON_FRAMES, SKIN_SWEEP, 0.0f};
const Skin MOD_MATRIX{"mod_matrix", MATRIX_FRAMES, SKIN_SWEEP, 0.0f};
const Skin TAB_CHORUS{"tab_chorus", TAB_CHORUS_FRAMES, SKIN_SWEEP, 0.0f};
const Skin TAB_DELAY{"tab_delay", TAB_DELAY_FRAMES, SKIN_SWEEP, 0.0f};
const Skin TAB_REVERB{"tab_reverb", TAB_REVERB_FRAMES, SKIN_SWEEP, 0.0f};

// A new skin needs an entry here and a larger count. With a count above the number of entries the
// rest would be null pointers, and the artwork test dereferences each element.
const std::array<const Skin*, 11> SKINS{&KNOB,       &FADER_85,    &SELECTOR_85, &SELECTOR_125,
                                        &TOGGLE,     &TOGGLE_3WAY, &BUTTON,      &MOD_MATRIX,
                                        &TAB_CHORUS, &TAB_DELAY,   &TAB_REVERB};

}  // namespace zorbel
