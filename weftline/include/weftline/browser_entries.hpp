// The preset browser's entries column: every preset of the store and the factory, the ones the
// selected place or the search shows, the search field over them, loading a picked preset and the
// user presets' menus.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "weftline/browser_menu.hpp"
#include "weftline/browser_rows.hpp"
#include "weftline/list.hpp"
#include "weftline/panel.hpp"
#include "weftline/textfield.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class BrowserEntries {
 public:
  // Empty until given entries.
  BrowserEntries(const weftline_core::Rect& field, const weftline_core::Rect& column,
                 std::shared_ptr<BrowserShared> shared, const BrowserBounds& bounds);
  // The list's pick callback points back at this column.
  BrowserEntries(const BrowserEntries&) = delete;
  BrowserEntries& operator=(const BrowserEntries&) = delete;

  // Every entry, factory presets first.
  const std::vector<BrowserEntry>& all() const noexcept { return all_; }
  // The entry on a row of the list, if there is one.
  const BrowserEntry* at(std::size_t row) const;
  const List& list() const noexcept { return list_; }
  const TextField& search() const noexcept { return search_; }

  // New entries show once the list is rebuilt.
  void set_all(std::vector<BrowserEntry> all) { all_ = std::move(all); }
  void clear_search() { search_.set_text(""); }
  // Rebuilds the list: the search's matches, else the entries of `selected`; the editor's preset
  // chosen and scrolled to the middle.
  void rebuild(const weftline_presets::Place& selected, const PresetSession& session);

  // Presses in the search field, and moves and releases for its selection.
  Reply search_input(const weftline_core::RawEvent& event, EditorState& state);
  // Hover, presses and scrolling in the list; a pick waits for take_pick.
  Reply list_input(const weftline_core::RawEvent& event, EditorState& state);
  // A key: the named ones walk the list and Enter picks; the rest edit the search, which
  // rebuilds the list over the entries of `selected`.
  Reply key(const weftline_core::RawEvent& event, const weftline_presets::Place& selected,
            EditorState& state);
  // Loads the preset the list picked, if any; a refusal goes to the status line.
  Reply take_pick(EditorState& state);
  // The hovered user preset's menu (Rename, Move to…, Delete) when (x, y) is on its mark.
  PanelPtr mark_menu(float x, float y) const;
  // The hovered user preset, whose row shows a menu mark.
  std::optional<std::size_t> marked() const;
  // The user preset whose chosen row is at (x, y): the one a press there may drag.
  std::optional<BrowserEntry> draggable_at(float x, float y) const;

  // `marks`: whether the hovered preset shows its menu mark.
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform, bool marks);

 private:
  std::shared_ptr<BrowserShared> shared_;
  BrowserBounds bounds_;
  TextField search_;
  weftline_core::Rect column_;
  std::vector<BrowserEntry> all_;
  std::vector<std::size_t> shown_;  // indices into all_, in the list's order
  List list_;                       // built anew over new entries
  std::optional<std::size_t> pick_;
  weftline_text::UiText ui_;
};

}  // namespace weftline
