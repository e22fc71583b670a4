// Drawing the preset browser: the frame, the search field, the two columns with the menu mark of
// the hovered row, the status line and footer buttons, and a dragged preset with its drop target.
#include <algorithm>

#include "weftline/browser.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::Rect;

namespace {

// Paints the browser from its current state in one pass, back to front, so later steps cover
// earlier ones. draw keeps the transform's scale in scale_, which the ghost's text measurement and
// the thin outlines use. A dragged preset is held as an index into all_, so its name is looked up
// there at each drawing.
constexpr float CLOSE_FROM_RIGHT = 23.0f;
constexpr float CLOSE_TOP = 5.0f;
constexpr float CLOSE_SIZE = 18.0f;
constexpr float PLACEHOLDER_X = 8.0f;  // just after the caret, which stands at 6
constexpr float MARK_FROM_RIGHT = 10.0f;
constexpr float GHOST_PAD = 12.0f;
constexpr float GHOST_H = 18.0f;
constexpr float GHOST_OFFSET = 10.0f;  // right of the pointer
constexpr float DROP_LINE = 2.0f;
const weftline_core::Colour DROP_COLOUR = weftline_core::rgb8(226, 38, 46, 1.0f);

}  // namespace

// Sits right of the pointer and centred on its height, but is held inside the browser: with the
// pointer at the top edge it starts at that edge and not 9 units above it.
std::optional<Rect> PresetBrowser::ghost_rect() const {
  if (!drag_ || !drag_->started) return std::nullopt;
  const float w = std::min(text_width(ui_, all_[drag_->entry].name, scale_) + GHOST_PAD, rect_.w);
  const float x = std::clamp(drag_->x + GHOST_OFFSET, rect_.x, rect_.x + rect_.w - w);
  const float y = std::clamp(drag_->y - GHOST_H / 2, rect_.y, rect_.y + rect_.h - GHOST_H);
  return Rect{x, y, w, GHOST_H};
}

void PresetBrowser::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  // Set before anything is drawn, because ghost_rect measures the name at this scale.
  scale_ = scale_of(transform);
  fill_rounded(pixmap, transform, rect_, t[ThemeColour::Background]);

  search_.draw(pixmap, transform);
  // The placeholder comes after the field, whose own drawing could otherwise cover it, and goes as
  // soon as one character is typed.
  if (search_.char_count() == 0) {
    const Rect field = search_.rect();
    label(pixmap, transform, ui_, "Search", field, field.x + PLACEHOLDER_X,
          t[ThemeColour::TextDim]);
  }
  draw_close(pixmap, transform,
             {rect_.x + rect_.w - CLOSE_FROM_RIGHT, rect_.y + CLOSE_TOP, CLOSE_SIZE, CLOSE_SIZE},
             close_hovered_);

  places_->draw(pixmap, transform);
  presets_->draw(pixmap, transform);
  const auto mark = [&](const Rect& row) {
    // A row without height has no place for a mark.
    if (row.h <= 0) return;
    dots(pixmap, transform, t[ThemeColour::Text], row.x + row.w - MARK_FROM_RIGHT,
         row.y + row.h / 2);
  };
  // Marks follow the lists so that they end up on top of the row's own drawing.
  if (const auto row = marked_preset()) mark(presets_->row(*row));
  if (const auto row = marked_folder()) mark(places_->row(*row));

  draw_footer(pixmap, transform);
  draw_drag(pixmap, transform);
  outline_in(pixmap, transform, rect_, t[ThemeColour::Outline], 1.0f / scale_);
}

void PresetBrowser::draw_footer(weftline_core::Pixmap& pixmap,
                                const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  const BrowserFooter f = footer();
  // The status text is left out when the footer has no width to spare for it.
  if (const std::optional<std::string> status = status_text(); status && f.status.w > 0) {
    label(pixmap, transform, ui_, *status, f.status, f.status.x, t[ThemeColour::Text]);
  }
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    // Labels and rectangles are matched by index, so footer() has to return them in the same
    // order.
    button(pixmap, transform, ui_, f.labels[i], f.buttons[i], footer_hovered_ == i, false);
  }
}

void PresetBrowser::draw_drag(weftline_core::Pixmap& pixmap,
                              const weftline_core::Transform& transform) {
  const std::optional<Rect> ghost = ghost_rect();
  if (!ghost) return;
  const Theme& t = theme::current();
  // The target's outline goes under the ghost, which may overlap the row it points to.
  if (const auto target = drop_target()) {
    outline_in(pixmap, transform, places_->row(*target), DROP_COLOUR, DROP_LINE);
  }
  fill_rounded(pixmap, transform, *ghost, t[ThemeColour::Background]);
  fill_rounded(pixmap, transform, *ghost, t[ThemeColour::Hover]);
  outline_in(pixmap, transform, *ghost, t[ThemeColour::Outline], 1.0f / scale_);
  label(pixmap, transform, ui_, all_[drag_->entry].name, *ghost, ghost->x + GHOST_PAD / 2,
        t[ThemeColour::Text]);
}

}  // namespace weftline
