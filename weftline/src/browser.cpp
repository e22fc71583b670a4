// The preset browser: construction, geometry, and rebuilding its columns when the store or the
// editor's preset changes.
#include "weftline/browser.hpp"

#include <algorithm>
#include <cmath>

#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline_presets/memory_store.hpp"

namespace weftline {

using weftline_core::Rect;

namespace {

using weftline_presets::Folder;
using weftline_presets::MemoryStore;
using weftline_presets::SharedStore;

constexpr float TOP_BAR = 26.0f;  // search field and close button
constexpr float EDGE = 5.0f;      // the search field and close button stand this far inside
constexpr float FIELD_H = 18.0f;  // search field and close button height
constexpr float CLOSE_W = 18.0f;  // the close button, 23 units from the right edge
constexpr float CLOSE_FROM_RIGHT = 23.0f;
constexpr float FIELD_GAP = 4.0f;     // between the search field and the close button
constexpr float COLUMN_INSET = 4.0f;  // the columns' outer margins
constexpr float COLUMN_GAP = 4.0f;    // between the two columns
constexpr float COLUMN_TOP = 27.0f;
constexpr float COLUMNS_SHORTER = 56.0f;  // than the browser: the top bar and the footer
constexpr float PLACES_SHARE = 0.36f;     // of the width, within the two limits below
constexpr float PLACES_MIN = 100.0f;
constexpr float PLACES_MAX = 170.0f;
constexpr float BUTTON_H = 20.0f;
constexpr float BUTTON_BOTTOM = 5.0f;  // above the browser's bottom
constexpr float BUTTON_PAD = 16.0f;    // added to a label's width
constexpr float BUTTON_GAP = 4.0f;
constexpr float FOOTER_SIDE = 6.0f;  // the buttons shrink to leave this much of the width
constexpr float STATUS_X = 7.0f;
constexpr float MARK_W = 20.0f;  // the menu mark's hit zone at a row's right end
constexpr float SIZE = 520.0f;
constexpr float SIZE_H = 320.0f;
constexpr float AREA_MARGIN = 16.0f;

}  // namespace

PresetBrowser::PresetBrowser(const Rect& rect, EditorState& state)
    : rect_(rect),
      search_({rect.x + EDGE, rect.y + EDGE,
               std::max(0.0f, rect.w - CLOSE_FROM_RIGHT - FIELD_GAP - EDGE), FIELD_H},
              "", nullptr),
      ui_(weftline_text::ui_text()) {
  const PresetSession& session = state.session();
  if (session.presets) {
    shared_ = std::make_shared<BrowserShared>(
        BrowserShared{session.presets->store, session.presets->factory, {}, false, {}});
  } else {
    shared_ = std::make_shared<BrowserShared>(
        BrowserShared{SharedStore(std::make_unique<MemoryStore>()), {}, {}, false, {}});
  }
  if (session.preset_io) {
    has_io_ = true;
    can_share_ = session.preset_io->can_share();
  }
  area_w_ = state.layout().width;
  area_h_ = state.layout().height;
  const std::vector<Folder> tree = shared_->store.tree();
  place_rows_ = weftline::place_rows(shared_->factory, tree);
  all_ = all_entries(shared_->factory, tree);
  selected_ = opening_place(session.place, session.name, all_, place_rows_);
  rebuild_places();
  rebuild_presets(state);
  seen_ = seen(state);
}

PanelPtr PresetBrowser::open(EditorState& state) {
  if (!state.session().presets) return nullptr;
  const float area_w = state.layout().width;
  const float area_h = state.layout().height;
  const float w = std::min(SIZE, area_w - AREA_MARGIN);
  const float h = std::min(SIZE_H, area_h - AREA_MARGIN);
  const Rect rect{std::round((area_w - w) / 2), std::round((area_h - h) / 2), w, h};
  return std::make_unique<PresetBrowser>(rect, state);
}

std::vector<BrowserEntry> PresetBrowser::entries() const {
  std::vector<BrowserEntry> out;
  out.reserve(shown_.size());
  for (std::size_t i : shown_) out.push_back(all_[i]);
  return out;
}

std::optional<std::string> PresetBrowser::status_text() const {
  if (shared_->status) return shared_->status;
  return shared_->store.problem();
}

Rect PresetBrowser::close_square() const {
  return {rect_.x + rect_.w - TOP_BAR, rect_.y, TOP_BAR, TOP_BAR};
}

Rect PresetBrowser::places_rect() const {
  const float c = std::clamp(PLACES_SHARE * rect_.w, PLACES_MIN, PLACES_MAX);
  return {rect_.x + COLUMN_INSET, rect_.y + COLUMN_TOP, c,
          std::max(0.0f, rect_.h - COLUMNS_SHORTER)};
}

Rect PresetBrowser::presets_rect() const {
  const Rect places = places_rect();
  const float left = places.x + places.w + COLUMN_GAP;
  return {left, places.y, std::max(0.0f, rect_.x + rect_.w - COLUMN_INSET - left), places.h};
}

BrowserFooter PresetBrowser::footer() const {
  BrowserFooter f;
  if (has_io_) {
    f.labels = {"Export", "Import"};
    if (can_share_) f.labels.emplace_back("Share");
  }
  for (const char* label : {"Random", "Init", "Save", "Save As\u2026"})
    f.labels.emplace_back(label);
  std::vector<float> widths;
  float total = 0.0f;
  for (const std::string& label : f.labels) {
    widths.push_back(text_width(ui_, label, scale_) + BUTTON_PAD);
    total += widths.back() + BUTTON_GAP;
  }
  // Packed from the right edge; too many for the width and they all shrink alike.
  const float room = rect_.w - FOOTER_SIDE;
  const float k = total > room && total > 0.0f ? room / total : 1.0f;
  const float top = rect_.y + rect_.h - BUTTON_BOTTOM - BUTTON_H;
  float right = rect_.x + rect_.w - 1.0f;
  f.buttons.resize(f.labels.size());
  for (std::size_t i = f.labels.size(); i-- > 0;) {
    right -= BUTTON_GAP * k;
    const float w = k < 1.0f ? std::floor(widths[i] * k) : widths[i];
    const float x = k < 1.0f ? std::round(right - widths[i] * k) : right - w;
    f.buttons[i] = {x, top, w, BUTTON_H};
    right -= widths[i] * k;
  }
  const float status_x = rect_.x + STATUS_X;
  const float status_end = f.buttons.empty() ? rect_.x + rect_.w : f.buttons.front().x;
  f.status = {status_x, top, std::max(0.0f, status_end - BUTTON_GAP - status_x), BUTTON_H};
  return f;
}

Rect PresetBrowser::mark_rect(const Rect& row) const {
  const float w = std::min(MARK_W, row.w);
  return {row.x + row.w - w, row.y, w, row.h};
}

PresetBrowser::Seen PresetBrowser::seen(const EditorState& state) const {
  const PresetSession& session = state.session();
  return {session.name, session.place, session.flash, shared_->status};
}

bool PresetBrowser::searching() const { return !search_key(search_.text()).empty(); }

const BrowserEntry* PresetBrowser::entry_at_row(std::size_t row) const {
  return row < shown_.size() ? &all_[shown_[row]] : nullptr;
}

const PlaceRow* PresetBrowser::place_at_row(std::size_t row) const {
  return row < place_rows_.size() ? &place_rows_[row] : nullptr;
}

void PresetBrowser::rebuild_places() {
  std::vector<std::string> labels;
  std::vector<bool> dim;
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < place_rows_.size(); ++i) {
    const PlaceRow& row = place_rows_[i];
    labels.push_back(place_label(row));
    // Headings are not places: they read as titles over the rows below them.
    dim.push_back(row.kind == PlaceRow::Kind::Header);
    if (row.kind == PlaceRow::Kind::Place && row.place == selected_) chosen = i;
  }
  places_ = std::make_unique<List>(places_rect(), std::move(labels),
                                   [this](std::size_t row, EditorState&) {
                                     place_pick_ = row;
                                     return Reply::redraw();
                                   });
  places_->set_dim(std::move(dim));
  if (chosen) places_->choose_centred(*chosen);
}

void PresetBrowser::rebuild_presets(const EditorState& state) {
  const std::string key = search_key(search_.text());
  shown_ = shown_entries(all_, selected_, key);
  std::vector<std::string> labels;
  labels.reserve(shown_.size());
  const PresetSession& session = state.session();
  std::optional<std::size_t> current;
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    const BrowserEntry& entry = all_[shown_[row]];
    labels.push_back(entry_label(entry, !key.empty()));
    if (!current && session.name && session.place && entry.name == *session.name &&
        entry.place == *session.place) {
      current = row;
    }
  }
  presets_ = std::make_unique<List>(presets_rect(), std::move(labels),
                                    [this](std::size_t row, EditorState&) {
                                      preset_pick_ = row;
                                      return Reply::redraw();
                                    });
  if (current) presets_->choose_centred(*current);
}

Reply PresetBrowser::update(EditorState& state) {
  const Seen now = seen(state);
  if (!shared_->changed && now == seen_) return Reply::nothing();
  if (std::exchange(shared_->changed, false)) {
    const std::vector<Folder> tree = shared_->store.tree();
    place_rows_ = weftline::place_rows(shared_->factory, tree);
    all_ = all_entries(shared_->factory, tree);
  }
  if (auto renamed = std::exchange(shared_->renamed, std::nullopt)) {
    if (selected_ == renamed->first) selected_ = renamed->second;
  }
  const bool exists = std::any_of(place_rows_.begin(), place_rows_.end(), [&](const PlaceRow& r) {
    return r.kind == PlaceRow::Kind::Place && r.place == selected_;
  });
  if (!exists) selected_ = opening_place(now.place, now.name, all_, place_rows_);
  rebuild_places();
  rebuild_presets(state);
  seen_ = now;
  return Reply::redraw();
}

weftline_core::CursorShape PresetBrowser::cursor(float x, float y) const {
  if (places_->cursor(x, y) == weftline_core::CursorShape::Hand ||
      presets_->cursor(x, y) == weftline_core::CursorShape::Hand) {
    return weftline_core::CursorShape::Hand;
  }
  return weftline_core::CursorShape::Arrow;
}

}  // namespace weftline
