// The editor's one typeface, compiled into the program: Jost Medium (TrueType, 1000 units per em).
#pragma once

#include <cstdint>
#include <span>

#include "weftline_text_assets.hpp"

namespace weftline_text {

inline constexpr std::span<const uint8_t> JOST_MEDIUM = weftline_text_assets::fonts_Jost_500Medium_ttf;

}  // namespace weftline_text
