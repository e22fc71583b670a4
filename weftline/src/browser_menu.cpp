// The menus on the preset browser's rows: their mark, placement and outcome.
#include "weftline/browser_menu.hpp"

#include <algorithm>

#include "weftline/browser.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline::row_menu {

using weftline_core::Rect;

namespace {

constexpr float MARK_W = 20.0f;  // the menu mark's hit zone at a row's right end
constexpr float MARK_FROM_RIGHT = 10.0f;
constexpr float MENU_W = 150.0f;
constexpr float AREA_MARGIN = 2.0f;
constexpr float LIST_PAD = 6.0f;  // a list's frame above and below its rows
constexpr float FIELD_H = 18.0f;
constexpr float CONFIRM_W = 260.0f;
constexpr float CONFIRM_H = 74.0f;

}  // namespace

// A row narrower than the zone is covered whole: a row 12 wide gets a mark 12 wide, not 20.
Rect mark_rect(const Rect& row) {
  const float w = std::min(MARK_W, row.w);
  return {row.x + row.w - w, row.y, w, row.h};
}

void draw_mark(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
               const Rect& row) {
  // A row without height gets no dots.
  if (row.h <= 0) return;
  dots(pixmap, transform, theme::current()[ThemeColour::Text], row.x + row.w - MARK_FROM_RIGHT,
       row.y + row.h / 2);
}

// Keeps the menu in the area by shifting it left and, if it would overrun the bottom, hanging it
// above the pointer. A menu 60 high at y 560 in an area 600 high would end at 620, past 598, so it
// starts at 500. The margins are applied last and win when space is short.
Rect menu_rect(float x, float y, std::size_t rows, const BrowserBounds& bounds) {
  const float h = static_cast<float>(rows) * List::ROW + LIST_PAD;
  x = std::max(AREA_MARGIN, std::min(x, bounds.area_w - AREA_MARGIN - MENU_W));
  if (y + h > bounds.area_h - AREA_MARGIN) y -= h;
  return {x, std::max(AREA_MARGIN, y), MENU_W, h};
}

// Spans the list's full width at the row's height position, with a fixed height of its own.
Rect rename_field(const List& list, std::size_t row) {
  return {list.rect().x, list.row(row).y, list.rect().w, FIELD_H};
}

Rect confirm_rect(const BrowserBounds& bounds) {
  return centred_over(bounds.rect, CONFIRM_W, CONFIRM_H, bounds.area_w, bounds.area_h);
}

// Strips both ends and keeps inner spaces; text of nothing but whitespace becomes empty.
std::string trimmed(const std::string& text) {
  constexpr std::string_view SPACE = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(SPACE);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

// The changed flag is set on failure too, and the menu closes either way.
Reply finish(BrowserShared& shared, const weftline_model::Status& status,
             std::optional<std::string> success) {
  shared.status = status.ok() ? std::move(success) : std::optional<std::string>(status.error());
  shared.changed = true;
  return Reply::close();
}

}  // namespace weftline::row_menu
