// The preset browser's entries column: its list, the search, loading and the presets' menus.
#include "weftline/browser_entries.hpp"

#include <algorithm>
#include <array>

#include "weftline/browser.hpp"
#include "weftline/dialog.hpp"
#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"
#include "weftline_model/message.hpp"

namespace weftline {

using weftline_core::Key;
using weftline_core::RawEvent;
using weftline_core::Rect;
using weftline_model::fill;

namespace {

using weftline_presets::Folder;
using weftline_presets::Place;
using weftline_presets::TOP_LEVEL_NAME;

// Keeps the loaded presets in all_ and the visible ones in shown_, a list of indices into it that
// the search and the selected place decide. Clicks and Enter reach the list, whose callback notes
// the row in pick_; take_pick then loads it. The row menus work on copies of the entry and the
// shared pointer, and report through BrowserShared. After all_, the search text or the selected
// place changes, rebuild must run before rows are used again.
constexpr float PLACEHOLDER_X = 8.0f;  // just after the caret, which stands at 6
// Limits the height of the menu, not its entries: 13 destinations still give a menu 8 rows high.
constexpr std::size_t MOVE_ROWS = 8;

// Up, down, the page keys, Home and End walk the presets, Enter loads the chosen one.
constexpr std::array LIST_KEYS{Key::Named::ArrowUp,  Key::Named::ArrowDown, Key::Named::PageUp,
                               Key::Named::PageDown, Key::Named::Home,      Key::Named::End,
                               Key::Named::Enter};

// Keys that are not listed, such as Left and Right, go to the search field.
bool is_list_key(const Key& key) {
  return key.tag == Key::Tag::Named &&
         std::find(LIST_KEYS.begin(), LIST_KEYS.end(), key.named) != LIST_KEYS.end();
}

PanelPtr rename_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry, const Rect& row) {
  return std::make_unique<TextField>(
      row, entry.name, [shared, entry](const std::string& text, EditorState& state) {
        const std::string name = row_menu::trimmed(text);
        const Status status = shared->store.rename(path_of(entry), name);
        // A refused name leaves the field open with the error in the status line, so the user can
        // correct it.
        if (!status.ok()) {
          shared->status = status.error();
          return Reply::redraw();
        }
        // Keeps the session on the same preset under its new name; otherwise the browser would no
        // longer find it as the current one.
        if (is_current(entry, state.session())) state.session().name = name;
        return row_menu::finish(*shared, status, std::nullopt);
      });
}

PanelPtr move_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry, const Rect& menu,
                     const BrowserBounds& bounds) {
  // folders and labels run in parallel, with the top level first as an empty name: for folders
  // Bass and Pads, row 1 is Bass and row 2 is Pads.
  std::vector<std::optional<std::string>> folders{std::nullopt};
  std::vector<std::string> labels{std::string(TOP_LEVEL_NAME)};
  for (const Folder& folder : shared->store.tree()) {
    if (!folder.name) continue;
    folders.push_back(folder.name);
    labels.push_back(*folder.name);
  }
  // Counted before labels is moved into the list, after which its size could not be relied on.
  const std::size_t rows = std::min(labels.size(), MOVE_ROWS);
  auto list = std::make_unique<List>(
      row_menu::menu_rect(menu.x, menu.y, rows, bounds), std::move(labels),
      [shared, entry, folders](std::size_t i, EditorState& state) {
        if (i >= folders.size()) return Reply::close();
        const std::optional<std::string_view> to =
            folders[i] ? std::optional<std::string_view>(*folders[i]) : std::nullopt;
        const Status status = shared->store.move_to(path_of(entry), to);
        if (status.ok() && is_current(entry, state.session()))
          state.session().place = Place::user(folders[i]);
        return row_menu::finish(*shared, status, std::nullopt);
      });
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Opens the menu with the folder the preset is in now already chosen.
    if (Place::user(folders[i]) == entry.place) list->choose_centred(i);
  }
  return list;
}

PanelPtr delete_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry,
                       const BrowserBounds& bounds) {
  return std::make_unique<Confirm>(
      row_menu::confirm_rect(bounds), fill("Delete \u201c{}\u201d?", entry.name), "Delete",
      [shared, entry](EditorState& state) {
        // Asked before the removal, while the preset still exists. Afterwards just the place is
        // cleared; the session keeps its name.
        const bool current = is_current(entry, state.session());
        const Status status = shared->store.remove(path_of(entry));
        if (status.ok() && current) state.session().place.reset();
        return row_menu::finish(*shared, status, fill("Deleted \u201c{}\u201d", entry.name));
      });
}

}  // namespace

BrowserEntries::BrowserEntries(const Rect& field, const Rect& column, BrowserSharedPtr shared,
                               const BrowserBounds& bounds)
    : shared_(std::move(shared)),
      bounds_(bounds),
      search_(field, "", nullptr),
      column_(column),
      list_(column, {}, nullptr),
      ui_(weftline_text::ui_text()) {}

// Turns a visible row into its entry, or null when there is no such row. The pointer leads into
// all_, so it must not be kept across a reload.
const BrowserEntry* BrowserEntries::at(std::size_t row) const {
  return row < shown_.size() ? &all_[shown_[row]] : nullptr;
}

// Filters the entries, makes a new list and scrolls to the session's preset if it is among them.
// With two entries of the same name and place the first one counts.
void BrowserEntries::rebuild(const Place& selected, const PresetSession& session) {
  const std::string key = search_key(search_.text());
  shown_ = shown_entries(all_, selected, key);
  std::vector<std::string> labels;
  labels.reserve(shown_.size());
  std::optional<std::size_t> current;
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    const BrowserEntry& entry = all_[shown_[row]];
    labels.push_back(entry_label(entry, !key.empty()));
    if (!current && session.name && session.place && entry.name == *session.name &&
        entry.place == *session.place) {
      current = row;
    }
  }
  // The callback holds this, so the object must stay where it is while the list exists. It merely
  // notes the row, and the loading waits until the list has finished with the event.
  list_ = List(column_, std::move(labels), [this](std::size_t row, EditorState&) {
    pick_ = row;
    return Reply::redraw();
  });
  if (current) list_.choose_centred(*current);
}

Reply BrowserEntries::search_input(const RawEvent& event, EditorState& state) {
  return search_.input(event, state);
}

Reply BrowserEntries::list_input(const RawEvent& event, EditorState& state) {
  return list_.input(event, state);
}

Reply BrowserEntries::key(const RawEvent& event, const Place& selected, EditorState& state) {
  if (!event.pressed) return Reply::nothing();
  if (is_list_key(event.key)) return list_.input(event, state);
  const std::string before = search_.text();
  Reply reply = search_.input(event, state);
  // The text is compared because a key may just move the caret, which needs no new list.
  if (search_.text() != before) {
    rebuild(selected, state.session());
    return Reply::redraw();
  }
  return reply;
}

Reply BrowserEntries::take_pick(EditorState& state) {
  // Emptied as it is read, so one pick loads the preset once.
  const auto row = std::exchange(pick_, std::nullopt);
  if (!row) return Reply::nothing();
  const BrowserEntry* entry = at(*row);
  if (!entry) return Reply::nothing();
  const Status status = state.load_entry(entry->place, entry->name);
  shared_->status = status.ok() ? std::nullopt : std::optional<std::string>(status.error());
  return Reply::redraw();
}

// The hovered row, if it holds a user preset; factory presets cannot be renamed, moved or deleted
// here and get no mark.
std::optional<std::size_t> BrowserEntries::marked() const {
  const auto row = list_.hovered();
  if (!row) return std::nullopt;
  const BrowserEntry* entry = at(*row);
  if (!entry || entry->place.kind != Place::Kind::User) return std::nullopt;
  return row;
}

PanelPtr BrowserEntries::mark_menu(float x, float y) const {
  const auto row = marked();
  if (!row || !row_menu::mark_rect(list_.row(*row)).contains(x, y)) return nullptr;
  // A copy, because the entries may be reloaded while the menu is open.
  const BrowserEntry entry = *at(*row);
  const Rect menu = row_menu::menu_rect(x, y, 3, bounds_);
  const Rect field = row_menu::rename_field(list_, *row);
  return std::make_unique<List>(
      menu, std::vector<std::string>{"Rename", "Move to\u2026", "Delete"},
      [shared = shared_, entry, menu, field, bounds = bounds_](std::size_t i, EditorState&) {
        // Each choice puts its own panel in the place of this menu, so closing that one leads back
        // to the browser. The order must follow the labels above.
        switch (i) {
          case 0:
            return Reply::replace(rename_preset(shared, entry, field));
          case 1:
            return Reply::replace(move_preset(shared, entry, menu, bounds));
          case 2:
            return Reply::replace(delete_preset(shared, entry, bounds));
          default:
            return Reply::close();
        }
      });
}

// The chosen row must also be under the pointer, so a press on the empty part of the list does not
// drag the preset chosen earlier.
std::optional<BrowserEntry> BrowserEntries::draggable_at(float x, float y) const {
  const auto row = list_.chosen();
  if (!row || !list_.row(*row).contains(x, y)) return std::nullopt;
  const BrowserEntry* entry = at(*row);
  if (!entry || entry->place.kind != Place::Kind::User) return std::nullopt;
  return *entry;
}

void BrowserEntries::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                          bool marks) {
  search_.draw(pixmap, transform);
  if (search_.char_count() == 0) {
    const Rect field = search_.rect();
    label(pixmap, transform, ui_, "Search", field, field.x + PLACEHOLDER_X,
          theme::current()[ThemeColour::TextDim]);
  }
  list_.draw(pixmap, transform);
  if (const auto row = marked(); row && marks) {
    row_menu::draw_mark(pixmap, transform, list_.row(*row));
  }
}

}  // namespace weftline
