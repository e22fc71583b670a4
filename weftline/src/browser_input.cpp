// The preset browser's input: presses in the order the browser tests them, hover, dragging user
// presets onto folders, keys for the search and the presets list, and the lists' picks.
#include <cmath>

#include "weftline/browser.hpp"
#include "weftline/editor.hpp"

namespace weftline {

using weftline_core::Key;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

using weftline_presets::Folder;
using weftline_presets::Place;

// Measured in a straight line from the press: a move of 3 by 4 is 5 and starts a drag, 2 by 3 is
// about 3.6 and does not.
constexpr float DRAG_START = 4.0f;  // units the pointer moves before a press becomes a drag

bool is_named(const RawEvent& event, std::initializer_list<Key::Named> names) {
  if (event.key.tag != Key::Tag::Named) return false;
  for (Key::Named n : names) {
    if (event.key.named == n) return true;
  }
  return false;
}

}  // namespace

// Press, release and key replies pass through take_picks, so a row picked while the event was
// handled is acted on before returning. Moves and the wheel skip that step. The wheel goes to the
// list under the pointer and is ignored elsewhere.
Reply PresetBrowser::input(const RawEvent& event, EditorState& state) {
  switch (event.kind) {
    case RawKind::Press:
      pointer_ = {event.x, event.y};
      return take_picks(press(event, state), state);
    case RawKind::Release:
      pointer_ = {event.x, event.y};
      return take_picks(release(event, state), state);
    case RawKind::Move:
      pointer_ = {event.x, event.y};
      return move(event, state);
    case RawKind::Wheel:
      if (places_->rect().contains(event.x, event.y)) return places_->input(event, state);
      if (presets_->rect().contains(event.x, event.y)) return presets_->input(event, state);
      return Reply::nothing();
    case RawKind::Key:
      return take_picks(key(event, state), state);
    default:
      return Reply::nothing();
  }
}

// The first area that contains the point takes the press. The row marks are tested before the
// lists because they lie on top of the rows; the other way round, the list would take the press
// and the menu would never open.
Reply PresetBrowser::press(const RawEvent& event, EditorState& state) {
  // A press starts afresh, so a drag whose release never arrived cannot carry on.
  drag_.reset();
  if (close_square().contains(event.x, event.y)) return Reply::close();
  if (search_.rect().contains(event.x, event.y)) return search_.input(event, state);
  const BrowserFooter f = footer();
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    if (f.buttons[i].contains(event.x, event.y)) return footer_press(i, state);
  }
  if (const auto entry = marked_preset()) {
    if (mark_rect(presets_->row(*entry)).contains(event.x, event.y)) {
      return Reply::push(preset_menu(*entry, event.x, event.y, state));
    }
  }
  if (const auto row = marked_folder()) {
    if (mark_rect(places_->row(*row)).contains(event.x, event.y)) {
      return Reply::push(folder_menu(*row, event.x, event.y, state));
    }
  }
  if (presets_->rect().contains(event.x, event.y)) {
    // The list handles the press first, since the chosen row read below is the result of it.
    // Checking that the chosen row is under the pointer keeps a press elsewhere in the list from
    // dragging an earlier choice.
    Reply reply = presets_->input(event, state);
    if (const auto row = presets_->chosen();
        row && presets_->row(*row).contains(event.x, event.y)) {
      const BrowserEntry* entry = entry_at_row(*row);
      if (entry && entry->place.kind == Place::Kind::User) {
        // The drag stores the index from shown_, which points into all_, rather than the visible
        // row. It is only armed here; move decides whether it becomes a real drag.
        drag_ = Drag{shown_[*row], event.x, event.y, event.x, event.y, false};
      }
    }
    return reply;
  }
  if (places_->rect().contains(event.x, event.y)) return places_->input(event, state);
  return Reply::nothing();
}

// A started drag takes over the move: the search, lists, close square and footer do not see it, so
// their hover state stays as it was. Until then, the replies of all these parts are merged into
// one.
Reply PresetBrowser::move(const RawEvent& event, EditorState& state) {
  if (drag_) {
    drag_->x = event.x;
    drag_->y = event.y;
    // Once started, a drag stays started even if the pointer returns to where it was pressed.
    if (!drag_->started &&
        std::hypot(event.x - drag_->press_x, event.y - drag_->press_y) > DRAG_START) {
      drag_->started = true;
    }
    if (drag_->started) return Reply::redraw();
  }
  Reply reply = search_.input(event, state);
  reply = Reply::combined(std::move(reply), places_->input(event, state));
  reply = Reply::combined(std::move(reply), presets_->input(event, state));
  const bool close_now = close_square().contains(event.x, event.y);
  if (close_now != close_hovered_) {
    close_hovered_ = close_now;
    reply = Reply::combined(std::move(reply), Reply::damage({close_square()}));
  }
  const BrowserFooter f = footer();
  std::optional<std::size_t> over;
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    if (f.buttons[i].contains(event.x, event.y)) over = i;
  }
  if (over != footer_hovered_) {
    std::vector<Rect> rects;
    if (footer_hovered_ && *footer_hovered_ < f.buttons.size()) {
      rects.push_back(f.buttons[*footer_hovered_]);
    }
    if (over) rects.push_back(f.buttons[*over]);
    footer_hovered_ = over;
    reply = Reply::combined(std::move(reply), Reply::damage(std::move(rects)));
  }
  return reply;
}

// The search field sees the release in both cases. The lists see it only when no drag had started,
// so dropping a preset does not also count as a click on a row.
Reply PresetBrowser::release(const RawEvent& event, EditorState& state) {
  Reply field = search_.input(event, state);
  if (drag_ && drag_->started) {
    // The target and entry must be read before drag_ is reset, because both come from it. With no
    // target the drag just ends, and the redraw removes its traces.
    const std::optional<std::size_t> target = drop_target();
    const std::size_t entry = drag_->entry;
    drag_.reset();
    return target ? drop(entry, *target, state) : Reply::redraw();
  }
  drag_.reset();
  field = Reply::combined(std::move(field), places_->input(event, state));
  return Reply::combined(std::move(field), presets_->input(event, state));
}

Reply PresetBrowser::key(const RawEvent& event, EditorState& state) {
  if (!event.pressed) return Reply::nothing();
  // Up, down, the page keys, Home and End walk the presets, Enter loads the chosen one;
  // everything else types into the search.
  if (is_named(event, {Key::Named::ArrowUp, Key::Named::ArrowDown, Key::Named::PageUp,
                       Key::Named::PageDown, Key::Named::Home, Key::Named::End,
                       Key::Named::Enter})) {
    return presets_->input(event, state);
  }
  // The text is compared before and after, so keys that leave it unchanged do not rebuild the
  // presets list.
  const std::string before = search_.text();
  Reply reply = search_.input(event, state);
  if (search_.text() != before) {
    rebuild_presets(state);
    return Reply::redraw();
  }
  return reply;
}

// The exchange empties each pick before it is acted on, so one pick runs once. A place is handled
// before a preset.
Reply PresetBrowser::take_picks(Reply reply, EditorState& state) {
  if (const auto row = std::exchange(place_pick_, std::nullopt)) {
    reply = Reply::combined(std::move(reply), pick_place(*row, state));
  }
  if (const auto row = std::exchange(preset_pick_, std::nullopt)) {
    reply = Reply::combined(std::move(reply), pick_preset(*row, state));
  }
  return reply;
}

Reply PresetBrowser::pick_place(std::size_t row, EditorState& state) {
  const PlaceRow* picked = place_at_row(row);
  if (!picked) return Reply::nothing();
  switch (picked->kind) {
    // Returns early: a header changes neither the selected place nor the search text, and leaves
    // the presets list alone.
    case PlaceRow::Kind::Header:
      rebuild_places();
      return Reply::redraw();
    case PlaceRow::Kind::Place:
      selected_ = picked->place;
      break;
    case PlaceRow::Kind::NewFolder: {
      Result<std::string> made = shared_->store.create_folder();
      // On failure the place rows are still read again from the store, but the selection, the
      // search text and the presets stay as they were.
      if (!made) {
        shared_->status = made.error();
        place_rows_ = weftline::place_rows(shared_->factory, shared_->store.tree());
        rebuild_places();
        return Reply::redraw();
      }
      shared_->status.reset();
      // The new folder becomes the selected place. One tree feeds both place_rows_ and all_, so
      // the two lists agree before the rebuilds below use them.
      selected_ = Place::user(*made);
      const std::vector<Folder> tree = shared_->store.tree();
      place_rows_ = weftline::place_rows(shared_->factory, tree);
      all_ = all_entries(shared_->factory, tree);
      break;
    }
  }
  // Choosing a place clears the search, so the rebuilt presets list is not narrowed by the old
  // text.
  search_.set_text("");
  rebuild_places();
  rebuild_presets(state);
  seen_ = seen(state);
  return Reply::redraw();
}

// The hovered row that carries a menu mark. Only user presets have one, and none is marked during
// a started drag.
std::optional<std::size_t> PresetBrowser::marked_preset() const {
  if (drag_ && drag_->started) return std::nullopt;
  const auto row = presets_->hovered();
  if (!row) return std::nullopt;
  const BrowserEntry* entry = entry_at_row(*row);
  if (!entry || entry->place.kind != Place::Kind::User) return std::nullopt;
  return row;
}

std::optional<std::size_t> PresetBrowser::marked_folder() const {
  if (drag_ && drag_->started) return std::nullopt;
  const auto row = places_->hovered();
  if (!row) return std::nullopt;
  const PlaceRow* place = place_at_row(*row);
  if (!place || !place->is_user_folder()) return std::nullopt;
  return row;
}

// Returns an index into place_rows_, which drop uses to look the place up again. Headers, the
// new-folder row and factory places are passed over.
std::optional<std::size_t> PresetBrowser::drop_target() const {
  if (!drag_ || !drag_->started) return std::nullopt;
  if (!places_->rect().contains(drag_->x, drag_->y)) return std::nullopt;
  for (std::size_t i = 0; i < place_rows_.size(); ++i) {
    const PlaceRow& row = place_rows_[i];
    if (row.kind != PlaceRow::Kind::Place || row.place.kind != Place::Kind::User) continue;
    // The preset's own folder is no target, so dropping it back there changes nothing in the
    // store.
    if (row.place == all_[drag_->entry].place) continue;
    if (places_->row(i).contains(drag_->x, drag_->y)) return i;
  }
  return std::nullopt;
}

}  // namespace weftline
