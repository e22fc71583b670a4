// The preset browser's places column: the factory categories and user folders, the selected place
// whose presets the entries column shows, "+ New Folder" and the user folders' menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "weftline/browser_menu.hpp"
#include "weftline/browser_rows.hpp"
#include "weftline/list.hpp"
#include "weftline/panel.hpp"

namespace weftline {

class BrowserPlaces {
 public:
  // What the list's pick asks of the rest of the browser.
  enum class Picked : uint8_t {
    Nothing,    // no pick, or no row there
    Kept,       // a heading, or a folder the store refused: the selection stands
    Place,      // another place is selected
    NewFolder,  // a folder was made in the store and is selected
  };

  // Empty until given rows.
  BrowserPlaces(const weftline_core::Rect& column, std::shared_ptr<BrowserShared> shared,
                const BrowserBounds& bounds);
  // The list's pick callback points back at this column.
  BrowserPlaces(const BrowserPlaces&) = delete;
  BrowserPlaces& operator=(const BrowserPlaces&) = delete;

  const std::vector<PlaceRow>& rows() const noexcept { return rows_; }
  const weftline_presets::Place& selected() const noexcept { return selected_; }
  const List& list() const noexcept { return list_; }
  bool has(const weftline_presets::Place& place) const;

  // New rows or a new selection show once the list is rebuilt.
  void set_rows(std::vector<PlaceRow> rows) { rows_ = std::move(rows); }
  void select(weftline_presets::Place place) { selected_ = std::move(place); }
  // Rebuilds the list over the rows, the selected place chosen and scrolled to the middle.
  void rebuild();

  // Hover, presses and scrolling in the list; a pick waits for take_pick.
  Reply list_input(const weftline_core::RawEvent& event, EditorState& state);
  Picked take_pick();
  // The hovered folder's menu (Rename, Delete) when (x, y) is on its mark.
  PanelPtr mark_menu(float x, float y) const;
  // The hovered user folder, whose row shows a menu mark.
  std::optional<std::size_t> marked() const;

  // `marks`: whether the hovered folder shows its menu mark.
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform, bool marks);

 private:
  const PlaceRow* at(std::size_t row) const;

  weftline_core::Rect column_;
  std::shared_ptr<BrowserShared> shared_;
  BrowserBounds bounds_;
  std::vector<PlaceRow> rows_;
  weftline_presets::Place selected_;
  List list_;  // built anew over new rows
  std::optional<std::size_t> pick_;
};

}  // namespace weftline
