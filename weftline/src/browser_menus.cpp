// The preset browser's menus and dialogs for user presets and folders: Rename, Move to… and
// Delete (with a confirmation), and dropping a dragged preset on a folder.
#include <algorithm>

#include "weftline/browser.hpp"
#include "weftline/dialog.hpp"
#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline_model/message.hpp"

namespace weftline {

using weftline_core::Rect;
using weftline_model::fill;

namespace {

using weftline_presets::Folder;
using weftline_presets::Place;
using weftline_presets::PresetPath;
using weftline_presets::TOP_LEVEL_NAME;

constexpr float MENU_W = 150.0f;
constexpr float AREA_MARGIN = 2.0f;
constexpr float LIST_PAD = 6.0f;  // a list's frame above and below its rows
// Caps the height of the move menu, not its length: with 20 folders the list still holds all of
// them in a frame eight rows high.
constexpr std::size_t MOVE_ROWS = 8;
constexpr float CONFIRM_W = 260.0f;
constexpr float CONFIRM_H = 74.0f;
constexpr float FIELD_H = 18.0f;

// Where the editor area is, for placing menus.
struct Area {
  float w = 0.0f;
  float h = 0.0f;
};

float menu_height(std::size_t rows) { return static_cast<float>(rows) * List::ROW + LIST_PAD; }

// A menu at the pointer, moved left to stay inside the area and above the pointer when it would
// not fit below.
Rect menu_at(float x, float y, float h, Area area) {
  // The left margin is applied after the right one, so it wins in an area narrower than the menu.
  // Likewise a menu too tall to fit above the pointer starts at the top margin.
  x = std::max(AREA_MARGIN, std::min(x, area.w - AREA_MARGIN - MENU_W));
  if (y + h > area.h - AREA_MARGIN) y -= h;
  return {x, std::max(AREA_MARGIN, y), MENU_W, h};
}

std::string trimmed(const std::string& text) {
  constexpr std::string_view SPACE = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(SPACE);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

// Name and place must both match, so a preset of the same name in another folder is not taken for
// the loaded one.
bool is_current(const EditorState& state, const BrowserEntry& entry) {
  const PresetSession& s = state.session();
  return s.name == entry.name && s.place == entry.place;
}

PresetPath path_of(const BrowserEntry& entry) {
  return PresetPath::of(entry.place.name, entry.name);
}

// The outcome of a store change made from a menu: its message (none on success) into the status
// line, and the lists rebuilt.
Reply finish(BrowserShared& shared, const Status& status, std::optional<std::string> success) {
  shared.status = status.ok() ? std::move(success) : std::optional<std::string>(status.error());
  shared.changed = true;
  return Reply::close();
}

// The text field lies over the preset's row and starts with its current name. The callback keeps a
// copy of the entry, whose old name is needed both for the store's path and for the test against
// the session.
PanelPtr rename_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry, const Rect& row) {
  return std::make_unique<TextField>(
      row, entry.name, [shared, entry](const std::string& text, EditorState& state) {
        const std::string name = trimmed(text);
        const Status status = shared->store.rename(path_of(entry), name);
        // A refused name redraws instead of closing, so the field stays open with the error in the
        // status line.
        if (!status.ok()) {
          shared->status = status.error();
          return Reply::redraw();
        }
        // The session follows only after the store has succeeded, so it never names a preset by a
        // name the store refused.
        if (is_current(state, entry)) state.session().name = name;
        return finish(*shared, status, std::nullopt);
      });
}

PanelPtr move_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry, const Rect& menu,
                     Area area) {
  // folders and labels run in parallel, so a picked row indexes both. Row 0 is the top level, held
  // as an empty optional; the unnamed folder in the tree is skipped below.
  std::vector<std::optional<std::string>> folders{std::nullopt};
  std::vector<std::string> labels{std::string(TOP_LEVEL_NAME)};
  for (const Folder& folder : shared->store.tree()) {
    if (!folder.name) continue;
    folders.push_back(folder.name);
    labels.push_back(*folder.name);
  }
  // The height has to be worked out before labels is moved into the list.
  const float h = menu_height(std::min(labels.size(), MOVE_ROWS));
  auto list = std::make_unique<List>(
      menu_at(menu.x, menu.y, h, area), std::move(labels),
      [shared, entry, folders](std::size_t i, EditorState& state) {
        if (i >= folders.size()) return Reply::close();
        // The view points into the callback's own copy of folders, which outlives the call to the
        // store.
        const std::optional<std::string_view> to =
            folders[i] ? std::optional<std::string_view>(*folders[i]) : std::nullopt;
        const Status status = shared->store.move_to(path_of(entry), to);
        if (status.ok() && is_current(state, entry))
          state.session().place = Place::user(folders[i]);
        return finish(*shared, status, std::nullopt);
      });
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Opens with the folder the preset is in now chosen and centred.
    if (Place::user(folders[i]) == entry.place) list->choose_centred(i);
  }
  return list;
}

// Deletion happens only in the confirmation's callback; opening the dialog leaves the store
// untouched.
PanelPtr delete_preset(const BrowserSharedPtr& shared, const BrowserEntry& entry,
                       const Rect& browser, Area area) {
  return std::make_unique<Confirm>(
      centred_over(browser, CONFIRM_W, CONFIRM_H, area.w, area.h),
      fill("Delete \u201c{}\u201d?", entry.name), "Delete", [shared, entry](EditorState& state) {
        const bool current = is_current(state, entry);
        const Status status = shared->store.remove(path_of(entry));
        // Deleting the loaded preset clears the session's place but keeps its name. A failed
        // delete leaves both alone.
        if (status.ok() && current) state.session().place.reset();
        return finish(*shared, status, fill("Deleted \u201c{}\u201d", entry.name));
      });
}

// Works like rename_preset, staying open on an error, but a folder affects more: the session's
// place is updated if the loaded preset lives in it.
PanelPtr rename_folder(const BrowserSharedPtr& shared, const std::string& folder, const Rect& row) {
  return std::make_unique<TextField>(
      row, folder, [shared, folder](const std::string& text, EditorState& state) {
        const std::string name = trimmed(text);
        const Status status = shared->store.rename_folder(folder, name);
        if (!status.ok()) {
          shared->status = status.error();
          return Reply::redraw();
        }
        if (state.session().place == Place::user(folder)) state.session().place = Place::user(name);
        // Leaves the old and new place in the shared state, next to the changed flag that finish
        // sets. The old one is built from the captured name, since the store no longer has that
        // folder.
        shared->renamed = {Place::user(folder), Place::user(name)};
        return finish(*shared, status, std::nullopt);
      });
}

// Words the question by count: 0 presets asks only about the folder, 1 says "and its preset", 3
// says "and its 3 presets".
std::string delete_folder_question(const std::string& folder, std::size_t presets) {
  if (presets == 0) return fill("Delete \u201c{}\u201d?", folder);
  if (presets == 1) return fill("Delete \u201c{}\u201d and its preset?", folder);
  return fill("Delete \u201c{}\u201d and its {} presets?", folder, presets);
}

PanelPtr delete_folder(const BrowserSharedPtr& shared, const std::string& folder,
                       const Rect& browser, Area area) {
  // Counted when the dialog is built, so the question shows the number at that moment. A folder
  // missing from the tree counts as 0.
  std::size_t count = 0;
  for (const Folder& f : shared->store.tree()) {
    if (f.name == folder) count = f.presets.size();
  }
  return std::make_unique<Confirm>(
      centred_over(browser, CONFIRM_W, CONFIRM_H, area.w, area.h),
      delete_folder_question(folder, count), "Delete", [shared, folder](EditorState& state) {
        const Status status = shared->store.remove_folder(folder);
        // The place is cleared for any loaded preset from this folder, whatever its name.
        if (status.ok() && state.session().place == Place::user(folder)) {
          state.session().place.reset();
        }
        return finish(*shared, status, fill("Deleted \u201c{}\u201d", folder));
      });
}

}  // namespace

// The row must hold an entry, because the pointer is used unchecked; press passes rows from
// marked_preset, which has tested it. The entry and rectangles are copied into the callback, so a
// pick does not depend on the lists staying as they were.
PanelPtr PresetBrowser::preset_menu(std::size_t row, float x, float y, const EditorState&) const {
  const BrowserEntry entry = *entry_at_row(row);
  const Area area{area_w_, area_h_};
  const Rect menu = menu_at(x, y, menu_height(3), area);
  const Rect list = presets_rect();
  const Rect field{list.x, presets_->row(row).y, list.w, FIELD_H};
  return std::make_unique<List>(
      menu, std::vector<std::string>{"Rename", "Move to\u2026", "Delete"},
      [shared = shared_, entry, menu, field, browser = rect_, area](std::size_t i, EditorState&) {
        // Each choice replaces this menu with the next panel instead of stacking one over it.
        switch (i) {
          case 0:
            return Reply::replace(rename_preset(shared, entry, field));
          case 1:
            return Reply::replace(move_preset(shared, entry, menu, area));
          case 2:
            return Reply::replace(delete_preset(shared, entry, browser, area));
          default:
            return Reply::close();
        }
      });
}

// The row must be a named user folder, as marked_folder ensures for press, because the name is
// read unchecked.
PanelPtr PresetBrowser::folder_menu(std::size_t row, float x, float y, const EditorState&) const {
  const std::string folder = *place_at_row(row)->place.name;
  const Area area{area_w_, area_h_};
  const Rect menu = menu_at(x, y, menu_height(2), area);
  const Rect list = places_rect();
  const Rect field{list.x, places_->row(row).y, list.w, FIELD_H};
  return std::make_unique<List>(
      menu, std::vector<std::string>{"Rename", "Delete"},
      [shared = shared_, folder, field, browser = rect_, area](std::size_t i, EditorState&) {
        switch (i) {
          case 0:
            return Reply::replace(rename_folder(shared, folder, field));
          case 1:
            return Reply::replace(delete_folder(shared, folder, browser, area));
          default:
            return Reply::close();
        }
      });
}

// Moves the preset at entry_index in all_ to the place at target_row in place_rows_. Both are
// copied first, since those vectors are replaced further down while the copies are still in use.
Reply PresetBrowser::drop(std::size_t entry_index, std::size_t target_row, EditorState& state) {
  const BrowserEntry entry = all_[entry_index];
  const Place target = place_rows_[target_row].place;
  const Status status = shared_->store.move_to(
      path_of(entry), target.name ? std::optional<std::string_view>(*target.name) : std::nullopt);
  // A failed move only reports its error; the selection and lists keep their old contents.
  if (!status.ok()) {
    shared_->status = status.error();
    return Reply::redraw();
  }
  if (is_current(state, entry)) state.session().place = target;
  shared_->status.reset();
  // The browser follows the preset to its new folder. The rows and entries are read again from the
  // store before the two rebuilds that show them.
  selected_ = target;
  const std::vector<Folder> tree = shared_->store.tree();
  place_rows_ = weftline::place_rows(shared_->factory, tree);
  all_ = all_entries(shared_->factory, tree);
  rebuild_places();
  rebuild_presets(state);
  seen_ = seen(state);
  return Reply::redraw();
}

}  // namespace weftline
