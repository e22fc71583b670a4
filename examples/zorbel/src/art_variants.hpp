// The three stored scales of an embedded picture of assets/zorbel, by its file stem.
#pragma once

#include <array>

#include "weftline_core/layout.hpp"
#include "zorbel/skins.hpp"
#include "zorbel_art.hpp"

namespace zorbel {

using ArtVariants = std::array<weftline_core::RasterVariant, ART_SCALES.size()>;

// stem@1x.png, stem@1.5x.png and stem@2x.png, in the order of ART_SCALES.
#define ZORBEL_VARIANTS(stem)                                                                     \
  ::zorbel::ArtVariants {                                                                         \
    {                                                                                             \
      {ART_SCALES[0], zorbel_art::stem##_1x_png}, {ART_SCALES[1], zorbel_art::stem##_1_5x_png}, { \
        ART_SCALES[2], zorbel_art::stem##_2x_png                                                  \
      }                                                                                           \
    }                                                                                             \
  }

}  // namespace zorbel
