// The preset browser: its frame and layout, and the routing of input, drawing and the editor's
// changes to its parts, with what a pick in one column means for the other.
#include "weftline/browser.hpp"

#include <algorithm>
#include <cmath>

#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"
#include "weftline_presets/memory_store.hpp"

namespace weftline {

using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

using weftline_presets::Folder;
using weftline_presets::MemoryStore;
using weftline_presets::SharedStore;

// Splits the browser's rectangle among search field, close button and two columns, and routes
// events to them. A row picked in a column is only noted there; take_picks collects it once the
// event has been handled, places before presets. The parts hold one BrowserShared between them,
// and update looks there for store changes, folder renames and status text. After any reload or
// new selection show has to run last, because the entries are filtered by the selected place and
// seen_ must match what is on screen.
constexpr float TOP_BAR = 26.0f;  // search field and close button
constexpr float EDGE = 5.0f;      // the search field and close button stand this far inside
constexpr float FIELD_H = 18.0f;  // search field and close button height
// Measured to the button's left edge: with its 18 units of width, 5 remain at the right, the same
// as EDGE.
constexpr float CLOSE_FROM_RIGHT = 23.0f;
constexpr float FIELD_GAP = 4.0f;     // between the search field and the close button
constexpr float COLUMN_INSET = 4.0f;  // the columns' outer margins
constexpr float COLUMN_GAP = 4.0f;    // between the two columns
constexpr float COLUMN_TOP = 27.0f;
constexpr float COLUMNS_SHORTER = 56.0f;  // than the browser: the top bar and the footer
// The limits take over below a browser width of about 278 and above about 472; at the full 520 the
// share would be 187, so the column gets 170.
constexpr float PLACES_SHARE = 0.36f;     // of the width, within the two limits below
constexpr float PLACES_MIN = 100.0f;
constexpr float PLACES_MAX = 170.0f;
constexpr float SIZE = 520.0f;
constexpr float SIZE_H = 320.0f;
constexpr float AREA_MARGIN = 16.0f;

// At a width of 520 the field is 488 wide and ends at 493, four units before the close button at
// 497. A very narrow browser gives width 0, not a negative one.
Rect search_field(const Rect& browser) {
  return {browser.x + EDGE, browser.y + EDGE,
          std::max(0.0f, browser.w - CLOSE_FROM_RIGHT - FIELD_GAP - EDGE), FIELD_H};
}

Rect places_column(const Rect& browser) {
  const float c = std::clamp(PLACES_SHARE * browser.w, PLACES_MIN, PLACES_MAX);
  return {browser.x + COLUMN_INSET, browser.y + COLUMN_TOP, c,
          std::max(0.0f, browser.h - COLUMNS_SHORTER)};
}

// Takes what the places column leaves: in a browser 520 wide at x 0, places covers 4 to 174, so
// this starts at 178 and is 338 wide.
Rect presets_column(const Rect& browser) {
  const Rect places = places_column(browser);
  const float left = places.x + places.w + COLUMN_GAP;
  return {left, places.y, std::max(0.0f, browser.x + browser.w - COLUMN_INSET - left), places.h};
}

BrowserSharedPtr shared_of(const PresetSession& session) {
  if (session.presets) {
    return std::make_shared<BrowserShared>(
        BrowserShared{session.presets->store, session.presets->factory, {}, false, {}});
  }
  // Without presets in the session the parts still get a store, a fresh one in memory, so they
  // need no check for a missing one.
  return std::make_shared<BrowserShared>(
      BrowserShared{SharedStore(std::make_unique<MemoryStore>()), {}, {}, false, {}});
}

}  // namespace

PresetBrowser::PresetBrowser(const Rect& rect, EditorState& state)
    : PresetBrowser(rect, state, {rect, state.layout().width, state.layout().height}) {}

// Members are initialised in the order of their declaration, so shared_ must stay declared before
// places_, entries_ and footer_, which are built from it.
PresetBrowser::PresetBrowser(const Rect& rect, EditorState& state, BrowserBounds bounds)
    : rect_(rect),
      shared_(shared_of(state.session())),
      places_(places_column(rect), shared_, bounds),
      entries_(search_field(rect), presets_column(rect), shared_, bounds),
      footer_(bounds, shared_, state.session()),
      drag_(rect) {
  const PresetSession& session = state.session();
  // opening_place searches the entries and the place rows, so both have to be loaded before the
  // first selection.
  reload();
  places_.select(opening_place(session.place, session.name, entries_.all(), places_.rows()));
  show(state);
}

// Returns null when the session has no presets. Otherwise the browser is centred and shrinks with
// the editor: an 800 by 500 area gives 520 by 320 at (140, 90), a 400 by 300 one gives 384 by 284
// at (8, 8).
PanelPtr PresetBrowser::open(EditorState& state) {
  if (!state.session().presets) return nullptr;
  const float area_w = state.layout().width;
  const float area_h = state.layout().height;
  const float w = std::min(SIZE, area_w - AREA_MARGIN);
  const float h = std::min(SIZE_H, area_h - AREA_MARGIN);
  const Rect rect{std::round((area_w - w) / 2), std::round((area_h - h) / 2), w, h};
  return std::make_unique<PresetBrowser>(rect, state);
}

// The area that reacts to the pointer, 26 units square in the corner and so larger than the 18
// unit button drawn inside it.
Rect PresetBrowser::close_square() const {
  return {rect_.x + rect_.w - TOP_BAR, rect_.y, TOP_BAR, TOP_BAR};
}

PresetBrowser::Seen PresetBrowser::seen(const EditorState& state) const {
  const PresetSession& session = state.session();
  return {session.name, session.place, session.flash, shared_->status};
}

// Both columns are built from one reading of the tree, so they cannot disagree about which folders
// exist.
void PresetBrowser::reload() {
  const std::vector<Folder> tree = shared_->store.tree();
  places_.set_rows(place_rows(shared_->factory, tree));
  entries_.set_all(all_entries(shared_->factory, tree));
}

void PresetBrowser::show(const EditorState& state) {
  places_.rebuild();
  entries_.rebuild(places_.selected(), state.session());
  // Taken after the rebuild, so that update does not answer the browser's own refresh with another
  // one.
  seen_ = seen(state);
}

Reply PresetBrowser::update(EditorState& state) {
  // Cheap way out for calls where neither the store nor anything compared in Seen has changed.
  if (!shared_->changed && seen(state) == seen_) return Reply::nothing();
  // The flag is cleared as it is read, so one change to the store leads to one reload.
  if (std::exchange(shared_->changed, false)) reload();
  if (auto renamed = std::exchange(shared_->renamed, std::nullopt)) {
    // The selection follows a renamed folder to its new name. This must come before the has check
    // below, which would take the old name for a vanished place and jump elsewhere.
    if (places_.selected() == renamed->first) places_.select(renamed->second);
  }
  if (!places_.has(places_.selected())) {
    const PresetSession& session = state.session();
    places_.select(opening_place(session.place, session.name, entries_.all(), places_.rows()));
  }
  show(state);
  return Reply::redraw();
}

// Presses, releases and keys can leave a pick behind, so their replies go through take_picks. The
// wheel goes to the column under the pointer and is ignored elsewhere.
Reply PresetBrowser::input(const RawEvent& event, EditorState& state) {
  switch (event.kind) {
    case RawKind::Press:
      return take_picks(press(event, state), state);
    case RawKind::Release:
      return take_picks(release(event, state), state);
    case RawKind::Move:
      return move(event, state);
    case RawKind::Wheel:
      if (places_.list().rect().contains(event.x, event.y)) {
        return places_.list_input(event, state);
      }
      if (entries_.list().rect().contains(event.x, event.y)) {
        return entries_.list_input(event, state);
      }
      return Reply::nothing();
    case RawKind::Key:
      return take_picks(entries_.key(event, places_.selected(), state), state);
    default:
      return Reply::nothing();
  }
}

// The first part that claims the point wins. The menu marks are tested before the lists because
// they lie on top of rows, and a click on one must not also pick the row.
Reply PresetBrowser::press(const RawEvent& event, EditorState& state) {
  const float x = event.x;
  const float y = event.y;
  drag_.cancel();
  if (close_square().contains(x, y)) return Reply::close();
  if (entries_.search().rect().contains(x, y)) return entries_.search_input(event, state);
  if (const auto button = footer_.button_at(x, y)) return footer_.press(*button, state);
  if (PanelPtr menu = entries_.mark_menu(x, y)) return Reply::push(std::move(menu));
  if (PanelPtr menu = places_.mark_menu(x, y)) return Reply::push(std::move(menu));
  if (entries_.list().rect().contains(x, y)) {
    Reply reply = entries_.list_input(event, state);
    // draggable_at offers just the chosen row, so the list has to handle the press first. The drag
    // gets its own copy of the entry and stays valid when the list is rebuilt.
    if (auto entry = entries_.draggable_at(x, y)) drag_.arm(std::move(*entry), x, y);
    return reply;
  }
  if (places_.list().rect().contains(x, y)) return places_.list_input(event, state);
  return Reply::nothing();
}

Reply PresetBrowser::move(const RawEvent& event, EditorState& state) {
  // Once a drag has started it takes the moves for itself, and the rows under the pointer do not
  // change their hover.
  if (drag_.follow(event.x, event.y)) return Reply::redraw();
  // All parts see the move, not just the one under the pointer, so that the one the pointer has
  // left can drop its hover.
  Reply reply = entries_.search_input(event, state);
  reply = Reply::combined(std::move(reply), places_.list_input(event, state));
  reply = Reply::combined(std::move(reply), entries_.list_input(event, state));
  const bool close_now = close_square().contains(event.x, event.y);
  if (close_now != close_hovered_) {
    close_hovered_ = close_now;
    reply = Reply::combined(std::move(reply), Reply::damage({close_square()}));
  }
  return Reply::combined(std::move(reply), footer_.hover(event.x, event.y));
}

Reply PresetBrowser::release(const RawEvent& event, EditorState& state) {
  // The search field gets the release even when a drag ends, so that a press it took is not left
  // open.
  Reply field = entries_.search_input(event, state);
  if (drag_.started()) {
    // The drop shows the folder the preset went to, with the store read anew.
    if (auto moved = drag_.drop(places_, *shared_, state)) {
      places_.select(std::move(*moved));
      reload();
      show(state);
    }
    // Redraws even when nothing was moved: the ghost has to disappear, and a failed move has left
    // a status text.
    return Reply::redraw();
  }
  drag_.cancel();
  field = Reply::combined(std::move(field), places_.list_input(event, state));
  return Reply::combined(std::move(field), entries_.list_input(event, state));
}

Reply PresetBrowser::take_picks(Reply reply, EditorState& state) {
  switch (places_.take_pick()) {
    case BrowserPlaces::Picked::Nothing:
      break;
    case BrowserPlaces::Picked::Kept:
      reply = Reply::combined(std::move(reply), Reply::redraw());
      break;
    case BrowserPlaces::Picked::NewFolder:
      // The new folder is not in the loaded rows yet; after the reload it is treated like any
      // picked place.
      reload();
      [[fallthrough]];
    case BrowserPlaces::Picked::Place:
      // A picked place ends the search.
      entries_.clear_search();
      show(state);
      reply = Reply::combined(std::move(reply), Reply::redraw());
      break;
  }
  return Reply::combined(std::move(reply), entries_.take_pick(state));
}

// Painted from back to front: the ghost of a dragged preset covers the columns and the footer, and
// the outline comes last so that nothing overlaps the frame.
void PresetBrowser::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  fill_rounded(pixmap, transform, rect_, t[ThemeColour::Background]);
  draw_close(pixmap, transform,
             {rect_.x + rect_.w - CLOSE_FROM_RIGHT, rect_.y + EDGE, FIELD_H, FIELD_H},
             close_hovered_);
  // The hovered row's menu mark gives way to a dragged preset.
  const bool marks = !drag_.started();
  places_.draw(pixmap, transform, marks);
  entries_.draw(pixmap, transform, marks);
  footer_.draw(pixmap, transform);
  drag_.draw(pixmap, transform, places_);
  // The width is divided by the scale to stay one pixel on screen: at scale 2 it is half a unit.
  outline_in(pixmap, transform, rect_, t[ThemeColour::Outline], 1.0f / scale_of(transform));
}

weftline_core::CursorShape PresetBrowser::cursor(float x, float y) const {
  if (places_.list().cursor(x, y) == weftline_core::CursorShape::Hand ||
      entries_.list().cursor(x, y) == weftline_core::CursorShape::Hand) {
    return weftline_core::CursorShape::Hand;
  }
  return weftline_core::CursorShape::Arrow;
}

}  // namespace weftline
