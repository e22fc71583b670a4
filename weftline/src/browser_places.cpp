// The preset browser's places column: its list, picks, "+ New Folder" and the folders' menus.
#include "weftline/browser_places.hpp"

#include <algorithm>

#include "weftline/browser.hpp"
#include "weftline/dialog.hpp"
#include "weftline/editor.hpp"
#include "weftline/textfield.hpp"
#include "weftline_model/message.hpp"

namespace weftline {

using weftline_core::Rect;
using weftline_model::fill;

namespace {

using weftline_presets::Folder;
using weftline_presets::Place;

// The field opens over the folder's row, prefilled with its present name. On entry the text is
// trimmed and offered to the store; an error goes to shared->status, and a success goes on to
// row_menu::finish without a message.
PanelPtr rename_folder(const BrowserSharedPtr& shared, const std::string& folder, const Rect& row) {
  return std::make_unique<TextField>(
      row, folder, [shared, folder](const std::string& text, EditorState& state) {
        const std::string name = row_menu::trimmed(text);
        const Status status = shared->store.rename_folder(folder, name);
        // Returning here leaves the session and `renamed` untouched, so both keep naming the
        // folder as the store still has it.
        if (!status.ok()) {
          shared->status = status.error();
          return Reply::redraw();
        }
        // The session holds its place by folder name, so it has to follow the rename; with the old
        // name is_current() would no longer match the preset in its renamed folder.
        if (state.session().place == Place::user(folder)) state.session().place = Place::user(name);
        shared->renamed = {Place::user(folder), Place::user(name)};
        return row_menu::finish(*shared, status, std::nullopt);
      });
}

// For a folder "Bass" with 3 presets this asks to delete “Bass” and its 3 presets; an empty folder
// is asked about by name alone.
std::string delete_folder_question(const std::string& folder, std::size_t presets) {
  if (presets == 0) return fill("Delete \u201c{}\u201d?", folder);
  if (presets == 1) return fill("Delete \u201c{}\u201d and its preset?", folder);
  return fill("Delete \u201c{}\u201d and its {} presets?", folder, presets);
}

// The presets are counted as the dialog opens, so the question keeps that number even if the
// folder changes before the button is pressed. The removal itself waits for the confirm callback.
PanelPtr delete_folder(const BrowserSharedPtr& shared, const std::string& folder,
                       const BrowserBounds& bounds) {
  std::size_t count = 0;
  // A folder's name is optional, and an unset one equals no string, so the top level can't match.
  // A folder missing from the tree leaves the count at 0.
  for (const Folder& f : shared->store.tree()) {
    if (f.name == folder) count = f.presets.size();
  }
  return std::make_unique<Confirm>(
      row_menu::confirm_rect(bounds), delete_folder_question(folder, count), "Delete",
      [shared, folder](EditorState& state) {
        const Status status = shared->store.remove_folder(folder);
        // The session lets go of its place only once the folder is really gone; after a failed
        // removal the place still exists and stays current.
        if (status.ok() && state.session().place == Place::user(folder)) {
          state.session().place.reset();
        }
        return row_menu::finish(*shared, status, fill("Deleted \u201c{}\u201d", folder));
      });
}

}  // namespace

BrowserPlaces::BrowserPlaces(const Rect& column, BrowserSharedPtr shared,
                             const BrowserBounds& bounds)
    : column_(column), shared_(std::move(shared)), bounds_(bounds), list_(column, {}, nullptr) {}

// The kind is tested first because headings and the "+ New Folder" row aren't places, whatever
// their place field holds.
bool BrowserPlaces::has(const Place& place) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const PlaceRow& r) {
    return r.kind == PlaceRow::Kind::Place && r.place == place;
  });
}

// The pointer leads into rows_, so it's good only until rows_ is next assigned.
const PlaceRow* BrowserPlaces::at(std::size_t row) const {
  return row < rows_.size() ? &rows_[row] : nullptr;
}

// Makes the list anew from rows_, one label per row, so a list index is also an index into rows_.
// It has to run after rows_ or selected_ changes. The list's callback captures this, so the object
// must stay at its address while the list lives.
void BrowserPlaces::rebuild() {
  std::vector<std::string> labels;
  std::vector<bool> dim;
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const PlaceRow& row = rows_[i];
    labels.push_back(place_label(row));
    // Headings are not places: they read as titles over the rows below them.
    dim.push_back(row.kind == PlaceRow::Kind::Header);
    if (row.kind == PlaceRow::Kind::Place && row.place == selected_) chosen = i;
  }
  // The callback only notes the row and take_pick() acts on it later; rebuilding from here would
  // replace list_ while its own callback is still running.
  list_ = List(column_, std::move(labels), [this](std::size_t row, EditorState&) {
    pick_ = row;
    return Reply::redraw();
  });
  list_.set_dim(std::move(dim));
  // A selected_ without a row leaves the new list with no choice set.
  if (chosen) list_.choose_centred(*chosen);
}

Reply BrowserPlaces::list_input(const weftline_core::RawEvent& event, EditorState& state) {
  return list_.input(event, state);
}

// Turns the row noted during list_input() into a result, so it belongs after that call. Kept means
// selected_ is unchanged; Place and NewFolder mean it has moved. After NewFolder rows_ and list_
// are still the old ones.
BrowserPlaces::Picked BrowserPlaces::take_pick() {
  // Taking the pick clears it, so one click is acted on once.
  const auto row = std::exchange(pick_, std::nullopt);
  const PlaceRow* picked = row ? at(*row) : nullptr;
  if (!picked) return Picked::Nothing;
  switch (picked->kind) {
    case PlaceRow::Kind::Header:
      // The rebuild puts the list's choice back on selected_, which a click on a heading doesn't
      // change.
      rebuild();
      return Picked::Kept;
    case PlaceRow::Kind::Place:
      selected_ = picked->place;
      return Picked::Place;
    case PlaceRow::Kind::NewFolder:
      break;
  }
  Result<std::string> made = shared_->store.create_folder();
  if (!made) {
    shared_->status = made.error();
    // Assigning rows_ invalidates `picked`, which isn't used past this point. The fresh rows show
    // the store as it is after the failed attempt.
    rows_ = place_rows(shared_->factory, shared_->store.tree());
    rebuild();
    return Picked::Kept;
  }
  shared_->status.reset();
  selected_ = Place::user(*made);
  return Picked::NewFolder;
}

// Headings, factory categories and "+ New Folder" get no mark, since renaming and deleting apply
// to user folders only.
std::optional<std::size_t> BrowserPlaces::marked() const {
  const auto row = list_.hovered();
  if (!row) return std::nullopt;
  const PlaceRow* place = at(*row);
  if (!place || !place->is_user_folder()) return std::nullopt;
  return row;
}

// The row comes from the list's hover and not from y, so the hover must be up to date before a
// press is tested here. Null means the press missed the mark.
PanelPtr BrowserPlaces::mark_menu(float x, float y) const {
  const auto row = marked();
  if (!row || !row_menu::mark_rect(list_.row(*row)).contains(x, y)) return nullptr;
  // The dereference relies on marked() letting through only rows that pass is_user_folder().
  const std::string folder = *rows_[*row].place.name;
  const Rect field = row_menu::rename_field(list_, *row);
  // The menu holds copies of the folder name, field and bounds and shares `shared`, but doesn't
  // capture this, so rebuilding the column can't pull them away. The cases below follow the order
  // of the labels.
  return std::make_unique<List>(
      row_menu::menu_rect(x, y, 2, bounds_), std::vector<std::string>{"Rename", "Delete"},
      [shared = shared_, folder, field, bounds = bounds_](std::size_t i, EditorState&) {
        switch (i) {
          case 0:
            return Reply::replace(rename_folder(shared, folder, field));
          case 1:
            return Reply::replace(delete_folder(shared, folder, bounds));
          default:
            return Reply::close();
        }
      });
}

void BrowserPlaces::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                         bool marks) {
  list_.draw(pixmap, transform);
  // The mark is drawn after the list so that it lies on top of the row.
  if (const auto row = marked(); row && marks) {
    row_menu::draw_mark(pixmap, transform, list_.row(*row));
  }
}

}  // namespace weftline
