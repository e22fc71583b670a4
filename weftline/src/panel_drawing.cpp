// The panels' shared drawing, through cairo for shapes and the shared Text for glyphs.
#include "weftline/panel_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "weftline/theme.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline {

using weftline_core::Colour;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

namespace {

constexpr float MITER_LIMIT = 4.0f;
constexpr float DOT_RADIUS = 1.2f;
constexpr float DOT_SPACING = 4.0f;
constexpr float CROSS_PEN = 1.4f;
constexpr float CROSS_MIN_HALF = 2.5f;
constexpr float CROSS_SHARE = 0.2f;  // half size of the cross as a share of the shorter side
constexpr float AREA_MARGIN = 2.0f;  // panels stay this far inside the editor area

// Callers turn an empty pixmap away before asking for a context.
weftline_core::ContextPtr context(Pixmap& pixmap, const Transform& transform) {
  auto cr = pixmap.context();
  weftline_core::set_transform(cr.get(), transform);
  return cr;
}

Rect shrunk(const Rect& r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

}  // namespace

// Falls back to 1 for a zero, negative or non-finite scale, because callers divide by the result.
float scale_of(const Transform& transform) {
  const double s = transform.device_scale();
  return std::isfinite(s) && s > 0.0 ? static_cast<float>(s) : 1.0f;
}

void fill_rounded(Pixmap& pixmap, const Transform& transform, const Rect& rect,
                  const Colour& colour) {
  if (pixmap.empty()) return;
  auto cr = context(pixmap, transform);
  weftline_core::rounded_rect(cr.get(), rect, PANEL_CORNER);
  weftline_core::set_colour(cr.get(), colour);
  cairo_fill(cr.get());
}

// The stroke is centred on its path, so the path moves in by half the width to keep the whole line
// inside rect: a width of 2 moves it by 1.
void outline_in(Pixmap& pixmap, const Transform& transform, const Rect& rect, const Colour& colour,
                float width) {
  if (pixmap.empty()) return;
  auto cr = context(pixmap, transform);
  weftline_core::rounded_rect(cr.get(), shrunk(rect, width / 2), PANEL_CORNER);
  weftline_core::set_colour(cr.get(), colour);
  cairo_set_line_width(cr.get(), width);
  cairo_set_miter_limit(cr.get(), MITER_LIMIT);
  cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr.get());
}

void fill(Pixmap& pixmap, const Transform& transform, const Rect& rect, const Colour& colour) {
  if (pixmap.empty()) return;
  auto cr = context(pixmap, transform);
  cairo_rectangle(cr.get(), rect.x, rect.y, rect.w, rect.h);
  weftline_core::set_colour(cr.get(), colour);
  cairo_fill(cr.get());
}

// The fill ends on the centre line of the outline that stroke_frame draws, half a device pixel in,
// so its edge lies under that line. Call this first, then the contents, then stroke_frame.
void fill_frame(Pixmap& pixmap, const Transform& transform, const Rect& rect) {
  fill_rounded(pixmap, transform, shrunk(rect, 0.5f / scale_of(transform)),
               theme::current()[ThemeColour::Background]);
}

// Keeps the outline one device pixel wide at any scale: at scale 2 the pen is 0.5 units and the
// path lies 0.25 inside rect.
void stroke_frame(Pixmap& pixmap, const Transform& transform, const Rect& rect) {
  if (pixmap.empty()) return;
  const float s = scale_of(transform);
  auto cr = context(pixmap, transform);
  weftline_core::rounded_rect(cr.get(), shrunk(rect, 0.5f / s), PANEL_CORNER);
  weftline_core::set_colour(cr.get(), theme::current()[ThemeColour::Outline]);
  cairo_set_line_width(cr.get(), 1.0 / s);
  cairo_set_miter_limit(cr.get(), MITER_LIMIT);
  cairo_stroke(cr.get());
}

// Gives 0 when the shared text cannot be borrowed. The lease ends on return, so a caller can
// measure first and then let draw_text borrow it again.
float text_width(const weftline_text::UiText& ui, std::string_view text, float scale) {
  auto lease = ui.text.try_borrow();
  if (!lease) return 0.0f;
  return lease->width(*ui.face, text, PANEL_TEXT_SIZE, scale);
}

// Expects a descent that is negative below the baseline. With ascent 9 and descent -3 the baseline
// lies 3 below the middle, and the text reaches 6 either way.
float centred_baseline(const weftline_text::UiText& ui, const Rect& rect) {
  const auto m = ui.face->line_metrics(PANEL_TEXT_SIZE);
  return rect.y + rect.h / 2 + (m.ascent + m.descent) / 2;
}

void draw_text(Pixmap& pixmap, const Transform& transform, const weftline_text::UiText& ui,
               std::string_view text, float x, float baseline, const Colour& colour,
               const Rect& clip) {
  if (pixmap.empty() || text.empty()) return;
  auto lease = ui.text.try_borrow();
  // If the shared text is already borrowed, the text is left out of this drawing without an error.
  if (!lease) return;
  const weftline_text::TextStyle style{ui.face, colour, PANEL_TEXT_SIZE};
  lease->draw_clipped(pixmap, text, style, transform, x, baseline, clip);
}

// The one rect sets both the vertical centre and the clip; x is left to the caller.
void label(Pixmap& pixmap, const Transform& transform, const weftline_text::UiText& ui,
           std::string_view text, const Rect& rect, float x, const Colour& colour) {
  draw_text(pixmap, transform, ui, text, x, centred_baseline(ui, rect), colour, rect);
}

void button(Pixmap& pixmap, const Transform& transform, const weftline_text::UiText& ui,
            std::string_view text, const Rect& rect, bool hovered, bool primary) {
  const Theme& t = theme::current();
  const float s = scale_of(transform);
  // The order matters: the hover fill goes over the primary one, then come outline and label, so
  // neither fill hides them.
  if (primary) fill_rounded(pixmap, transform, rect, t[ThemeColour::Selected]);
  if (hovered) fill_rounded(pixmap, transform, rect, t[ThemeColour::Hover]);
  outline_in(pixmap, transform, rect, t[ThemeColour::Outline], 1.0f / s);
  // A text wider than the button starts left of it and is clipped equally at both ends: 40 in a
  // button of 30 loses 5 on each side.
  const float x = rect.x + rect.w / 2 - text_width(ui, text, s) / 2;
  label(pixmap, transform, ui, text, rect, x, t[ThemeColour::Text]);
}

void dots(Pixmap& pixmap, const Transform& transform, const Colour& colour, float cx, float cy) {
  if (pixmap.empty()) return;
  auto cr = context(pixmap, transform);
  for (int i = -1; i <= 1; ++i) {
    // Starts each circle afresh; otherwise cairo would join it to the last one with a line. All
    // three are then filled at once, at cx - 4, cx and cx + 4.
    cairo_new_sub_path(cr.get());
    cairo_arc(cr.get(), cx + static_cast<float>(i) * DOT_SPACING, cy, DOT_RADIUS, 0, 2 * M_PI);
  }
  weftline_core::set_colour(cr.get(), colour);
  cairo_fill(cr.get());
}

void draw_close(Pixmap& pixmap, const Transform& transform, const Rect& rect, bool hovered) {
  if (pixmap.empty()) return;
  const Theme& t = theme::current();
  if (hovered) fill_rounded(pixmap, transform, rect, t[ThemeColour::Hover]);
  // A 20 by 16 rect gives 0.2 * 16 = 3.2; once the shorter side is under 12.5 the minimum of 2.5
  // takes over.
  const float d = std::max(CROSS_MIN_HALF, CROSS_SHARE * std::min(rect.w, rect.h));
  const float cx = rect.x + rect.w / 2;
  const float cy = rect.y + rect.h / 2;
  auto cr = context(pixmap, transform);
  cairo_move_to(cr.get(), cx - d, cy - d);
  cairo_line_to(cr.get(), cx + d, cy + d);
  cairo_move_to(cr.get(), cx + d, cy - d);
  cairo_line_to(cr.get(), cx - d, cy + d);
  weftline_core::set_colour(cr.get(), t[hovered ? ThemeColour::Text : ThemeColour::TextMuted]);
  cairo_set_line_width(cr.get(), CROSS_PEN);
  cairo_set_miter_limit(cr.get(), MITER_LIMIT);
  cairo_stroke(cr.get());
}

Rect centred_over(const Rect& anchor, float width, float height, float area_width,
                  float area_height) {
  float x = anchor.x + anchor.w / 2 - width / 2;
  float y = anchor.y + anchor.h / 2 - height / 2;
  // The inner max keeps the upper bound from falling below the lower, which std::clamp requires. A
  // panel too large for the area therefore starts at the margin and runs over the right or bottom
  // edge.
  x = std::clamp(x, AREA_MARGIN, std::max(AREA_MARGIN, area_width - AREA_MARGIN - width));
  y = std::clamp(y, AREA_MARGIN, std::max(AREA_MARGIN, area_height - AREA_MARGIN - height));
  // Whole units for the position only; the size is passed on as given.
  return {std::round(x), std::round(y), width, height};
}

}  // namespace weftline
