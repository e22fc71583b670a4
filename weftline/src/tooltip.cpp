/*
 * Places a one-line tip next to an anchor and paints it. The constructor measures the text and
 * fixes the box, text start and baseline once; draw() only uses these, so a new text, anchor or
 * scale needs a new Tip. Both borrow the shared text object and do without it if the borrow fails.
 */
#include "weftline/tooltip.hpp"

#include <algorithm>
#include <utility>

#include "weftline/theme.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline {

namespace {
constexpr float CORNER = 3.0f;
constexpr double MITER_LIMIT = 4.0;
}  // namespace

Tip::Tip(std::string text, const weftline_core::Rect& anchor, weftline_text::UiText text_face,
         float area_width, float area_height, float scale)
    : text_(std::move(text)), face_(std::move(text_face)) {
  float text_width = 0.0f;
  if (const auto lease = face_.text.try_borrow()) {
    text_width = lease->width(*face_.face, text_, TEXT_SIZE, scale);
  }
  const weftline_text::LineMetrics m = face_.face->line_metrics(TEXT_SIZE);
  const float h = m.ascent - m.descent + 2 * PAD_Y;
  float y = anchor.y + anchor.h + GAP;
  // If the tip would cross the bottom margin it goes above the anchor, but never higher than the
  // top margin.
  if (y + h > area_height - MARGIN) y = std::max(MARGIN, anchor.y - GAP - h);
  const float w = text_width + 2 * PAD_X;
  float x = anchor.x + anchor.w / 2 - w / 2;
  // The right margin is applied before the left, so a tip wider than the area starts at the left
  // margin.
  x = std::min(x, area_width - MARGIN - w);
  x = std::max(x, MARGIN);
  rect_ = {x, y, w, h};
  text_x_ = x + PAD_X;
  baseline_ = y + PAD_Y + m.ascent;
}

void Tip::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& colours = theme::current();
  const double s = transform.device_scale();
  if (!(s > 0)) return;
  {
    weftline_core::ContextPtr cr = pixmap.context();
    weftline_core::set_transform(cr.get(), transform);
    // The outline is one device pixel wide and centred on its path; half a pixel inwards keeps it
    // inside rect_.
    const float inset = static_cast<float>(0.5 / s);
    weftline_core::rounded_rect(
        cr.get(), {rect_.x + inset, rect_.y + inset, rect_.w - 2 * inset, rect_.h - 2 * inset},
        CORNER);
    weftline_core::set_colour(cr.get(), colours[ThemeColour::Background]);
    cairo_fill_preserve(cr.get());
    weftline_core::set_colour(cr.get(), colours[ThemeColour::Outline]);
    cairo_set_line_width(cr.get(), 1.0 / s);
    cairo_set_miter_limit(cr.get(), MITER_LIMIT);
    cairo_stroke(cr.get());
  }
  if (const auto lease = face_.text.try_borrow()) {
    const weftline_text::TextStyle style{face_.face, colours[ThemeColour::Text], TEXT_SIZE};
    lease->draw(pixmap, text_, style, transform, text_x_, baseline_);
  }
}

}  // namespace weftline
