// Drawing shared by the pop-up panels: rounded fills and outlines, labels, buttons, the "more"
// dots, the close cross, and placing a panel over its anchor inside the editor area. Colours come
// from the current theme; every path is anti-aliased.
#pragma once

#include <string_view>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

// Panel text size and the corner radius of every panel frame, in logical units.
inline constexpr float PANEL_TEXT_SIZE = 11.0f;
inline constexpr float PANEL_CORNER = 3.0f;

// The uniform scale of a panel transform (1 for a degenerate one).
float scale_of(const weftline_core::Transform& transform);

// The rectangle rounded by PANEL_CORNER, filled.
void fill_rounded(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                  const weftline_core::Rect& rect, const weftline_core::Colour& colour);
// The rectangle shrunk by width/2 and rounded by PANEL_CORNER, stroked with `width`, so the line
// lies inside the rectangle.
void outline_in(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                const weftline_core::Rect& rect, const weftline_core::Colour& colour, float width);
// A plain, unrounded fill (entry backgrounds of lists).
void fill(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
          const weftline_core::Rect& rect, const weftline_core::Colour& colour);

// The standard frame of lists, tables and text fields: the rectangle shrunk by half a device
// pixel, rounded, filled with the theme's background; stroke_frame strokes the same outline one
// device pixel wide in the theme's outline colour, drawn last over the contents.
void fill_frame(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                const weftline_core::Rect& rect);
void stroke_frame(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                  const weftline_core::Rect& rect);

// The width of `text` at the panel text size and the transform's scale; 0 while the shared Text
// is busy elsewhere.
float text_width(const weftline_text::UiText& ui, std::string_view text, float scale);
// The baseline that centres a line of panel text vertically in `rect`.
float centred_baseline(const weftline_text::UiText& ui, const weftline_core::Rect& rect);
// Draws panel text from (x, baseline), clipped to `clip`.
void draw_text(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
               const weftline_text::UiText& ui, std::string_view text, float x, float baseline,
               const weftline_core::Colour& colour, const weftline_core::Rect& clip);

// `text` from x, vertically centred in `rect` and clipped to it.
void label(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
           const weftline_text::UiText& ui, std::string_view text, const weftline_core::Rect& rect,
           float x, const weftline_core::Colour& colour);
// A dialog button: the primary one filled with the selected colour, a hovered one washed, a
// one-pixel outline, and the label centred.
void button(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
            const weftline_text::UiText& ui, std::string_view text, const weftline_core::Rect& rect,
            bool hovered, bool primary);
// Three small dots around (cx, cy): the "more" mark of menu rows.
void dots(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
          const weftline_core::Colour& colour, float cx, float cy);
// A close cross centred in `rect`, brighter and washed when hovered.
void draw_close(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                const weftline_core::Rect& rect, bool hovered);

// A w x h rectangle centred on the anchor's centre, kept 2 units inside the area (the left or
// top edge wins when the area is too small), on whole units.
weftline_core::Rect centred_over(const weftline_core::Rect& anchor, float width, float height,
                                 float area_width, float area_height);

}  // namespace weftline
