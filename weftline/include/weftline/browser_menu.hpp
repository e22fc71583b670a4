// The menus on the preset browser's rows, as its places and entries columns share them: the mark
// that opens one, where a menu, a rename field and a confirmation stand, and how a store change
// made from one ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "weftline/list.hpp"
#include "weftline/panel.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_model/result.hpp"

namespace weftline {

struct BrowserShared;  // browser.hpp

// Where the browser stands in the editor area; its menus and dialogs are placed by it.
struct BrowserBounds {
  weftline_core::Rect rect;  // the browser
  float area_w = 0.0f;       // the editor area
  float area_h = 0.0f;
};

namespace row_menu {

// Where the menu mark of a row stands; a press there opens the row's menu.
weftline_core::Rect mark_rect(const weftline_core::Rect& row);
void draw_mark(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
               const weftline_core::Rect& row);

// A menu of `rows` entries at the pointer, moved left to stay inside the editor area and above
// the pointer when it would not fit below.
weftline_core::Rect menu_rect(float x, float y, std::size_t rows, const BrowserBounds& bounds);
// The field that renames a row of `list`: over the row, the list's width.
weftline_core::Rect rename_field(const List& list, std::size_t row);
// A confirmation, centred over the browser.
weftline_core::Rect confirm_rect(const BrowserBounds& bounds);

// A name as typed into a rename field, without the white space around it.
std::string trimmed(const std::string& text);
// The outcome of a store change made from a menu: its message (none on success) into the status
// line, the columns rebuilt on the next update, and the menu closed.
Reply finish(BrowserShared& shared, const weftline_model::Status& status,
             std::optional<std::string> success);

}  // namespace row_menu
}  // namespace weftline
