// The faceplate picture: panel, sections, windows and every control's legend. An effect page's
// picture is the same faceplate with that page's legends in the "fx" group's area.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "canvas.hpp"

namespace artwork {

// A titled section of the panel (logical units).
struct Section {
  std::string_view title;
  double x0, x1;  // its extent; neighbours share an engraved divider
  double top;     // the top of its title band
  double bottom;
};

std::span<const Section> sections();
// The section that holds a point; none outside every section.
const Section* section_at(double x, double y);

// The whole faceplate; with a page, also that page's legends in the effect area.
void draw_faceplate(Canvas& c, std::optional<uint16_t> fx_page);

// Parts of it, drawn in this order.
void draw_panel(Canvas& c);
void draw_legends(Canvas& c, std::optional<uint16_t> fx_page);

// The label of an effect page's tab: its switch's name without " On" ("Chorus").
std::string_view fx_page_title(uint16_t page);

}  // namespace artwork
