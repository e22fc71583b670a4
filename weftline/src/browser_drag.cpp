// Dragging a user preset onto a folder in the preset browser.
#include "weftline/browser_drag.hpp"

#include <algorithm>
#include <cmath>

#include "weftline/browser.hpp"
#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::Rect;

namespace {

using weftline_presets::Place;

// Follows one preset from the press to the drop: arm notes the press, follow turns it into a drag
// once the pointer has gone far enough, and drop moves the preset in the store. drag_ is empty
// while nothing is armed, and its started flag decides whether a ghost or a target exists. draw
// stores the scale that ghost_rect measures the name with.
constexpr float DRAG_START = 4.0f;  // units the pointer moves before a press becomes a drag
constexpr float GHOST_PAD = 12.0f;
constexpr float GHOST_H = 18.0f;
constexpr float GHOST_OFFSET = 10.0f;  // right of the pointer
constexpr float DROP_LINE = 2.0f;
const weftline_core::Colour DROP_COLOUR = weftline_core::rgb8(226, 38, 46, 1.0f);

}  // namespace

BrowserDrag::BrowserDrag(const Rect& browser) : browser_(browser), ui_(weftline_text::ui_text()) {}

// Gives the row of the user folder under the pointer. The preset's own folder, factory places and
// rows that are not places do not count, so a drop there changes nothing.
std::optional<std::size_t> BrowserDrag::drop_target(const BrowserPlaces& places) const {
  if (!started()) return std::nullopt;
  if (!places.list().rect().contains(drag_->x, drag_->y)) return std::nullopt;
  const std::vector<PlaceRow>& rows = places.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlaceRow& row = rows[i];
    if (row.kind != PlaceRow::Kind::Place || row.place.kind != Place::Kind::User) continue;
    if (row.place == drag_->entry.place) continue;
    if (places.list().row(i).contains(drag_->x, drag_->y)) return i;
  }
  return std::nullopt;
}

std::optional<Rect> BrowserDrag::ghost_rect() const {
  if (!started()) return std::nullopt;
  // Capped at the browser's width, which also keeps the lower bound of the clamp for x from
  // passing the upper one, as std::clamp requires.
  const float w = std::min(text_width(ui_, drag_->entry.name, scale_) + GHOST_PAD, browser_.w);
  // In a browser from 140 to 660, a ghost 72 wide stops at 588 even when the pointer is at 640.
  const float x = std::clamp(drag_->x + GHOST_OFFSET, browser_.x, browser_.x + browser_.w - w);
  const float y = std::clamp(drag_->y - GHOST_H / 2, browser_.y, browser_.y + browser_.h - GHOST_H);
  return Rect{x, y, w, GHOST_H};
}

void BrowserDrag::arm(BrowserEntry entry, float x, float y) {
  drag_ = Drag{std::move(entry), x, y, x, y, false};
}

bool BrowserDrag::follow(float x, float y) {
  if (!drag_) return false;
  drag_->x = x;
  drag_->y = y;
  // The distance is straight-line and must exceed 4: a move by (3, 3) starts the drag, one by (4,
  // 0) does not. Once started it stays so, even if the pointer returns.
  if (!drag_->started && std::hypot(x - drag_->press_x, y - drag_->press_y) > DRAG_START) {
    drag_->started = true;
  }
  return drag_->started;
}

std::optional<Place> BrowserDrag::drop(const BrowserPlaces& places, BrowserShared& shared,
                                       EditorState& state) {
  // Looked up before the next line empties drag_, which drop_target reads. The drag is over
  // whatever happens after that.
  const std::optional<std::size_t> target_row = drop_target(places);
  const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
  if (!target_row) return std::nullopt;
  const Place target = places.rows()[*target_row].place;
  const Status status = shared.store.move_to(
      path_of(drag->entry),
      target.name ? std::optional<std::string_view>(*target.name) : std::nullopt);
  if (!status.ok()) {
    shared.status = status.error();
    return std::nullopt;
  }
  // When the loaded preset is the one moved, the session must point to its new folder. The entry
  // still carries the old place, so is_current has to be asked before the change.
  if (is_current(drag->entry, state.session())) state.session().place = target;
  shared.status.reset();
  return target;
}

void BrowserDrag::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                       const BrowserPlaces& places) {
  scale_ = scale_of(transform);
  const std::optional<Rect> ghost = ghost_rect();
  if (!ghost) return;
  const Theme& t = theme::current();
  if (const auto target = drop_target(places)) {
    outline_in(pixmap, transform, places.list().row(*target), DROP_COLOUR, DROP_LINE);
  }
  fill_rounded(pixmap, transform, *ghost, t[ThemeColour::Background]);
  // Laid over a background fill, so rows do not show through if the theme's hover colour is
  // translucent.
  fill_rounded(pixmap, transform, *ghost, t[ThemeColour::Hover]);
  outline_in(pixmap, transform, *ghost, t[ThemeColour::Outline], 1.0f / scale_);
  label(pixmap, transform, ui_, drag_->entry.name, *ghost, ghost->x + GHOST_PAD / 2,
        t[ThemeColour::Text]);
}

}  // namespace weftline
