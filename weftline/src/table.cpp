// Layout, refresh, input and drawing of the parameter table.
#include "weftline/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::Colour;
using weftline_core::Pixmap;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;
using weftline_core::Transform;

namespace {

constexpr float INSET = 1.0f;          // columns and the heading start this far inside the frame
constexpr float TEXT_X = 6.0f;         // cell and heading text inset
constexpr float FINE = 0.1f;           // drag factor with Shift held
constexpr float BOX = 10.0f;           // toggle box side
constexpr float BAR_H = 2.0f;          // value bar height
constexpr float BAR_START = 0.5f;      // value bar start, as a share of the cell's width
constexpr float BAR_GAP = 4.0f;        // between a value's number and its bar
constexpr float CHEVRON_X = 9.0f;      // chevron centre from the cell's right edge
constexpr float CHEVRON_HALF = 3.0f;   // chevron half width
constexpr float CHEVRON_ROOM = 16.0f;  // a choice's label stops this far before the cell's right
constexpr float MENU_MIN_W = 100.0f;
// A longer list still opens with this many rows at most, and with fewer when the area has no room
// for them.
constexpr std::size_t MENU_ROWS = 10;
constexpr float MENU_PAD = 6.0f;  // a list's height beyond its rows
constexpr float AREA_MARGIN = 2.0f;
const Colour HEADING_COLOUR = weftline_core::rgb8(141, 141, 146);

// Marks a cell whose value has not been read yet. NaN compares unequal to everything, itself
// included, so the first refresh takes any number as a change.
float not_shown() { return std::numeric_limits<float>::quiet_NaN(); }

// The parameter a cell shows, if any.
std::optional<uint32_t> param_of(const Cell& c) {
  // The test is made at compile time on each cell type: one with a param field yields it, the
  // others yield nothing. A new cell type with such a field is picked up without a change here.
  return std::visit(
      [](const auto& v) -> std::optional<uint32_t> {
        if constexpr (requires { v.param; }) {
          return v.param;
        } else {
          return std::nullopt;
        }
      },
      c);
}

// Every type accepted here must have a param field, because menu() dereferences param_of() after
// this test alone.
bool is_choice(const Cell& c) {
  return std::holds_alternative<cell::Choice>(c) || std::holds_alternative<cell::ChoiceWith>(c);
}

// Sets a parameter to a choice as one complete edit.
void set_choice(EditorState& state, uint32_t param, std::size_t choice) {
  // The choice's index is itself the parameter's plain value, not a normalized one; menu() relies
  // on the same rule when it rounds the value back to an index.
  state.edit([&](weftline_model::Edit& e) {
    e.begin(param);
    e.set(param, static_cast<float>(choice));
    e.end(param);
  });
}

}  // namespace

// Builds the table and reads the values at once, so the first draw already has texts to show. The
// refresh also leaves the rows it marked in changed_ for the first update().
Table::Table(const Rect& rect, std::vector<Column> columns, std::vector<Row> rows,
             EditorState& state, bool close_button)
    : Table(rect, std::move(columns), std::move(rows), close_button) {
  refresh(state);
}

// Without a state the cells start as not shown, with empty texts, until refresh() is called. Rows
// are brought to exactly one cell per column: short ones are padded with empty text cells and
// longer ones are cut, so the loops below can index cells by column unchecked.
Table::Table(const Rect& rect, std::vector<Column> columns, std::vector<Row> rows,
             bool close_button)
    : rect_(rect),
      columns_(std::move(columns)),
      rows_(std::move(rows)),
      close_button_(close_button),
      ui_(weftline_text::ui_text()) {
  shown_.resize(rows_.size());
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    rows_[r].cells.resize(columns_.size(), cell::Text{});
    shown_[r].resize(columns_.size(), Shown{not_shown(), 0.0f, {}});
  }
  dims_.assign(rows_.size(), false);
}

// A table destroyed in the middle of a drag still ends the edit that press() began. The
// EditorState must therefore outlive a table that is being dragged.
Table::~Table() { end_drag(); }

void Table::end_drag() {
  if (!drag_) return;
  // drag_ is emptied before the edit runs, so a second call finds no drag and does not end the
  // same edit twice.
  const Drag drag = *std::exchange(drag_, std::nullopt);
  drag.state->edit([&](weftline_model::Edit& e) { e.end(drag.param); });
}

// An index beyond the model's parameters gives 0 instead of reading outside specs().
float Table::normalized(const EditorState& state, uint32_t param) {
  const auto& model = state.model();
  if (param >= model.param_count()) return 0.0f;
  return model.specs()[param].normalize(model.value(param));
}

// Compares each parameter cell with what was last shown and rebuilds text and origin only where
// the value differs. Returns the rows changed by this call, and also gathers them in changed_
// until update() turns them into damage, so a direct call loses no redraw.
std::vector<std::size_t> Table::refresh(const EditorState& state) {
  std::vector<std::size_t> changed;
  const auto& model = state.model();
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool row_changed = false;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const auto param = param_of(rows_[r].cells[c]);
      // A cell with an unknown parameter keeps its NaN value and empty text; draw_cell() copes
      // with both.
      if (!param || *param >= model.param_count()) continue;
      const float value = normalized(state, *param);
      Shown& shown = shown_[r][c];
      if (value == shown.value) continue;  // NaN never equals: the first refresh marks all
      const auto& spec = model.specs()[*param];
      shown.value = value;
      shown.text = spec.format(model.value(*param));
      // The bar grows from zero only when the range has values on both sides of it; otherwise it
      // grows from the left end. A range from 0 to 10 gets origin 0, while one from -5 to 5 gets
      // wherever normalize puts 0.
      shown.origin = spec.min < 0.0f && spec.max > 0.0f ? spec.normalize(0.0f) : 0.0f;
      row_changed = true;
    }
    // The dim rule may depend on other parameters, so it is asked on each refresh, and a changed
    // answer marks the row even when its own values stayed the same.
    const bool dim = rows_[r].dim_rule ? rows_[r].dim_rule(state) : false;
    if (dim != dims_[r]) {
      dims_[r] = dim;
      row_changed = true;
    }
    if (row_changed) changed.push_back(r);
  }
  for (std::size_t r : changed) {
    // A row may change several times between two updates; it is listed once so that its rectangle
    // is damaged once.
    if (std::find(changed_.begin(), changed_.end(), r) == changed_.end()) changed_.push_back(r);
  }
  return changed;
}

Reply Table::update(EditorState& state) {
  refresh(state);
  if (changed_.empty()) return {};
  std::vector<Rect> rects;
  // The exchange empties changed_ while taking the rows, so the next update reports only later
  // changes.
  for (std::size_t r : std::exchange(changed_, {})) rects.push_back(row_rect(r));
  return Reply::damage(std::move(rects));
}

// Positions include the scroll, so a row scrolled out of view gets a rectangle outside the body.
// cell_rect() and hit() use the same sum and must change together with this.
Rect Table::row_rect(std::size_t row) const {
  return {rect_.x + INSET, body_top() + ROW * static_cast<float>(row) - scroll_,
          rect_.w - 2 * INSET, ROW};
}

// A column past the last gives an empty rectangle at the right end of the columns.
Rect Table::cell_rect(std::size_t row, std::size_t column) const {
  float x = rect_.x + INSET;
  for (std::size_t c = 0; c < column && c < columns_.size(); ++c) x += columns_[c].width;
  const float w = column < columns_.size() ? columns_[column].width : 0.0f;
  return {x, body_top() + ROW * static_cast<float>(row) - scroll_, w, ROW};
}

std::optional<Rect> Table::close_rect() const {
  if (!close_button_) return std::nullopt;
  return Rect{rect_.x + rect_.w - INSET - CLOSE, rect_.y + INSET, CLOSE, CLOSE};
}

bool Table::on_close(float x, float y) const {
  const auto r = close_rect();
  return r && r->contains(x, y);
}

// Finds the cell under a point by undoing the scroll: with scroll_ equal to one ROW, the top of
// the body is row 1. Points on the heading, below the last row or right of the last column give
// nothing.
std::optional<Table::Hit> Table::hit(float x, float y) const {
  const float body_bottom = rect_.y + rect_.h - INSET;
  // Written as a negated test so that a NaN position fails it too, before the index is cast to an
  // integer.
  if (!(y >= body_top() && y < body_bottom)) return std::nullopt;
  const float index = std::floor((y - body_top() + scroll_) / ROW);
  if (!(index >= 0.0f) || index >= static_cast<float>(rows_.size())) return std::nullopt;
  float left = rect_.x + INSET;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (x >= left && x < left + columns_[c].width) {
      return Hit{static_cast<std::size_t>(index), c};
    }
    left += columns_[c].width;
  }
  return std::nullopt;
}

weftline_core::CursorShape Table::cursor(float x, float y) const {
  if (on_close(x, y)) return weftline_core::CursorShape::Hand;
  const auto h = hit(x, y);
  if (!h) return weftline_core::CursorShape::Arrow;
  const Cell& c = rows_[h->row].cells[h->column];
  if (std::holds_alternative<cell::Text>(c)) return weftline_core::CursorShape::Arrow;
  if (std::holds_alternative<cell::Value>(c)) return weftline_core::CursorShape::ResizeLeftRight;
  return weftline_core::CursorShape::Hand;
}

Reply Table::input(const RawEvent& event, EditorState& state) {
  switch (event.kind) {
    case RawKind::Press:
      return press(event, state);
    case RawKind::Move:
      if (drag_) {
        const float factor = event.modifiers.shift ? FINE : 1.0f;
        // The distance counts from the press, not from the last move, so going past an end and
        // back gives the same values again. From 0.5, a tenth of DRAG_SPAN to the right gives 0.6,
        // or 0.51 with Shift.
        const float value =
            std::clamp(drag_->start + (event.x - drag_->x) / DRAG_SPAN * factor, 0.0f, 1.0f);
        // The clamp bounds infinities but lets NaN through, which must not reach the model.
        if (std::isfinite(value)) {
          const uint32_t param = drag_->param;
          state.edit([&](weftline_model::Edit& e) { e.set_normalized(param, value); });
        }
        // No redraw is asked for here: the cell's text and bar come from shown_, which changes in
        // the refresh that update() makes.
        return {};
      }
      return hover(event.x, event.y);
    case RawKind::Release:
    // Losing the focus ends a drag just as a release does, since the release may never arrive
    // here.
    case RawKind::FocusLost:
      if (!drag_) return {};
      end_drag();
      return Reply::redraw();
    case RawKind::Wheel: {
      // The range is how far the rows reach beyond the body. It is held at 0 for a table that
      // fits, as std::clamp needs its upper bound not to be below the lower one.
      const float range = std::max(
          0.0f, ROW * static_cast<float>(rows_.size()) - (rect_.y + rect_.h - INSET - body_top()));
      const float next = scroll_ - event.dy * ROW;
      // A NaN stored in scroll_ would stay there through each later wheel step and spoil all row
      // positions.
      if (!std::isfinite(next)) return {};
      const float before = std::exchange(scroll_, std::clamp(next, 0.0f, range));
      return scroll_ != before ? Reply::redraw() : Reply{};
    }
    default:
      return {};
  }
}

Reply Table::press(const RawEvent& event, EditorState& state) {
  if (event.button != weftline_core::BUTTON_PRIMARY) return {};
  // The close button is tested first, so it wins over whatever cell might lie under the same
  // point.
  if (on_close(event.x, event.y)) return Reply::close();
  const auto h = hit(event.x, event.y);
  if (!h) return {};
  Cell& c = rows_[h->row].cells[h->column];
  if (auto* toggle = std::get_if<cell::Toggle>(&c)) {
    const uint32_t p = toggle->param;
    state.edit([&](weftline_model::Edit& e) {
      e.begin(p);
      // Reads the value inside the edit and flips it about the middle: 0.5 and above goes to 0,
      // anything lower to 1.
      e.set_normalized(p, e.get_normalized(p) >= 0.5f ? 0.0f : 1.0f);
      e.end(p);
    });
    return Reply::redraw();
  }
  if (auto* value = std::get_if<cell::Value>(&c)) {
    const uint32_t p = value->param;
    // With the command modifier a press resets the value and starts no drag.
    if (event.modifiers.command) {
      state.edit([&](weftline_model::Edit& e) { e.reset(p); });
      return Reply::redraw();
    }
    // The edit begun here stays open across the moves and is closed by end_drag(), so the whole
    // drag is one gesture. The start value and the pointer's x are kept as the fixed point the
    // moves are measured from.
    state.edit([&](weftline_model::Edit& e) { e.begin(p); });
    drag_ = Drag{p, normalized(state, p), event.x, &state};
    return Reply::redraw();
  }
  if (is_choice(c)) {
    auto list = menu(state, h->row, h->column);
    return list ? Reply::push(std::move(list)) : Reply{};
  }
  if (auto* action = std::get_if<cell::Action>(&c)) {
    return action->run ? action->run(state) : Reply{};
  }
  return {};
}

Reply Table::hover(float x, float y) {
  std::vector<Rect> damaged;
  const bool close_now = on_close(x, y);
  if (close_now != close_hovered_) {
    close_hovered_ = close_now;
    // The hover flag can only change when there is a close button, as on_close() is false without
    // one, so close_rect() has a value here.
    damaged.push_back(*close_rect());
  }
  std::optional<Hit> now = hit(x, y);
  // Plain text cells do not react to a press, so they count as no hover at all.
  if (now && std::holds_alternative<cell::Text>(rows_[now->row].cells[now->column])) now.reset();
  if (now != hovered_) {
    // Both the cell left and the cell entered need drawing, one to lose its highlight and one to
    // gain it.
    if (hovered_) damaged.push_back(cell_rect(hovered_->row, hovered_->column));
    if (now) damaged.push_back(cell_rect(now->row, now->column));
    hovered_ = now;
  }
  return damaged.empty() ? Reply{} : Reply::damage(std::move(damaged));
}

// Builds the list for a choice cell, placed below the cell if possible and above it otherwise,
// with the current choice picked. Returns null for a position outside the table, a cell that is no
// choice or an unknown parameter; press() then does nothing.
std::unique_ptr<List> Table::menu(EditorState& state, std::size_t row, std::size_t column) const {
  if (row >= rows_.size() || column >= columns_.size()) return nullptr;
  const Cell& c = rows_[row].cells[column];
  if (!is_choice(c)) return nullptr;
  const uint32_t param = *param_of(c);
  const auto& model = state.model();
  if (param >= model.param_count()) return nullptr;
  const auto labels = model.specs()[param].labels();
  std::vector<std::string> items(labels.begin(), labels.end());

  const Rect cell = cell_rect(row, column);
  const float area_w = state.layout().width;
  const float area_h = state.layout().height;
  const std::size_t n = std::max<std::size_t>(1, std::min(items.size(), MENU_ROWS));
  const float below = area_h - AREA_MARGIN - (cell.y + cell.h + 1);
  // The 3 is AREA_MARGIN plus the gap of 1 between list and cell, so a list that fills this room
  // starts exactly at the margin.
  const float above = cell.y - 3;
  const auto rows_in = [&](float room) {
    // Whole rows only, never more than n. The floor of one row also keeps a negative room from
    // being cast to an unsigned count.
    const float fit = std::floor((room - MENU_PAD) / List::ROW);
    return std::min(n, static_cast<std::size_t>(std::max(1.0f, fit)));
  };
  const std::size_t r_below = rows_in(below);
  float top = 0.0f;
  std::size_t shown = 0;
  // Below is chosen when it has at least as much room, or when all n rows fit there anyway. With
  // 10 rows wanted and space for 4 below and 7 above, the list opens above with 7.
  if (above <= below || r_below == n) {
    shown = r_below;
    top = cell.y + cell.h + 1;
  } else {
    shown = rows_in(above);
    top = cell.y - 1 - (static_cast<float>(shown) * List::ROW + MENU_PAD);
  }
  const float w = std::max(cell.w, MENU_MIN_W);
  // The list starts at the cell's left edge but is pushed left to stay inside the area: 400 wide
  // with a list of 100 gives at most 298. In an area too narrow for it, the left margin wins.
  const float x = std::max(AREA_MARGIN, std::min(cell.x, area_w - AREA_MARGIN - w));
  const Rect place{x, top, w, static_cast<float>(shown) * List::ROW + MENU_PAD};

  List::OnPick pick;
  if (const auto* with = std::get_if<cell::ChoiceWith>(&c)) {
    // The setter is copied into the callback, so the list does not depend on the cell it came
    // from. It takes over the whole change, and the engine is flushed after it.
    pick = [param, setter = with->setter](std::size_t choice, EditorState& s) {
      if (setter) setter(s, param, choice);
      s.flush_engine();
      return Reply::close();
    };
  } else {
    pick = [param](std::size_t choice, EditorState& s) {
      set_choice(s, param, choice);
      return Reply::close();
    };
  }
  auto list = std::make_unique<List>(place, std::move(items), std::move(pick));
  if (const auto& rule = rows_[row].choice_rule) {
    std::vector<bool> dim(list->items().size());
    for (std::size_t i = 0; i < dim.size(); ++i) dim[i] = rule(state, param, i);
    list->set_dim(std::move(dim));
  }
  const float current = std::round(model.value(param));
  // A value outside the labels, or a parameter without labels, leaves the list with no choice
  // picked.
  if (current >= 0.0f && current < static_cast<float>(list->items().size())) {
    list->choose_centred(static_cast<std::size_t>(current));
  }
  return list;
}

void Table::draw(Pixmap& pixmap, const Transform& transform) {
  const Theme& t = theme::current();
  fill_frame(pixmap, transform, rect_);

  // Headings
  const Rect heading{rect_.x + INSET, rect_.y + INSET, rect_.w - 2 * INSET, HEADING};
  float left = rect_.x + INSET;
  for (const Column& col : columns_) {
    label(pixmap, transform, ui_, col.heading, {left, heading.y, col.width, heading.h},
          left + TEXT_X, HEADING_COLOUR);
    left += col.width;
  }
  if (const auto close = close_rect()) draw_close(pixmap, transform, *close, close_hovered_);

  // Rows, clipped to the body
  const float body_bottom = rect_.y + rect_.h - INSET;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const Rect rr = row_rect(r);
    if (rr.y + rr.h <= body_top() || rr.y >= body_bottom) continue;
    const Colour colour = t[row_dimmed(r) ? ThemeColour::TextDim : ThemeColour::Text];
    for (std::size_t c = 0; c < columns_.size(); ++c) draw_cell(pixmap, transform, r, c, colour);
  }
  stroke_frame(pixmap, transform, rect_);
}

void Table::draw_cell(Pixmap& pixmap, const Transform& transform, std::size_t row,
                      std::size_t column, const Colour& colour) {
  const Theme& t = theme::current();
  const Rect r = cell_rect(row, column);
  const Cell& c = rows_[row].cells[column];
  const Shown& shown = shown_[row][column];
  // The highlight goes down first so that the cell's content is drawn over it.
  if (hovered_ == Hit{row, column}) fill_rounded(pixmap, transform, r, t[ThemeColour::Hover]);

  if (const auto* text = std::get_if<cell::Text>(&c)) {
    label(pixmap, transform, ui_, text->text, r, r.x + TEXT_X, colour);
  } else if (std::holds_alternative<cell::Toggle>(c)) {
    const Rect box{std::round(r.x + (r.w - BOX) / 2), std::round(r.y + (r.h - BOX) / 2), BOX, BOX};
    // A cell not read yet holds NaN, which fails this test and leaves the box empty.
    if (shown.value >= 0.5f) fill_rounded(pixmap, transform, box, t[ThemeColour::Selected]);
    outline_in(pixmap, transform, box, colour, 1.0f);
  } else if (is_choice(c)) {
    const Rect text_box{r.x, r.y, std::max(0.0f, r.w - CHEVRON_ROOM), r.h};
    label(pixmap, transform, ui_, shown.text, text_box, r.x + TEXT_X, colour);
    const float cx = r.x + r.w - CHEVRON_X;
    const float cy = r.y + r.h / 2;
    auto cr = pixmap.context();
    weftline_core::set_transform(cr.get(), transform);
    cairo_move_to(cr.get(), cx - CHEVRON_HALF, cy - CHEVRON_HALF / 2);
    cairo_line_to(cr.get(), cx, cy + CHEVRON_HALF / 2);
    cairo_line_to(cr.get(), cx + CHEVRON_HALF, cy - CHEVRON_HALF / 2);
    weftline_core::set_colour(cr.get(), t[ThemeColour::TextDim]);
    cairo_set_line_width(cr.get(), 1.2);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr.get());
  } else if (std::holds_alternative<cell::Value>(c)) {
    // The number on the left; on the right a thin bar of where the value stands in its range,
    // drawn from the range's zero for a range across 0.
    const float bar_x = r.x + r.w * BAR_START;
    // In a cell 100 wide the bar runs from 50 to 94, and the number's box ends at 46.
    const float bar_w = r.x + r.w - TEXT_X - bar_x;
    const Rect text_box{r.x, r.y, std::max(0.0f, bar_x - BAR_GAP - r.x), r.h};
    label(pixmap, transform, ui_, shown.text, text_box, r.x + TEXT_X, colour);
    const float y = std::round(r.y + (r.h - BAR_H) / 2);
    fill(pixmap, transform, {bar_x, y, bar_w, BAR_H}, t[ThemeColour::Track]);
    const float v = std::isfinite(shown.value) ? std::clamp(shown.value, 0.0f, 1.0f) : 0.0f;
    // The filled part lies between origin and value, whichever is lower. With origin 0.5 and value
    // 0.25 it covers 0.25 to 0.5 of the track.
    const float a = std::min(v, shown.origin);
    const float b = std::max(v, shown.origin);
    fill(pixmap, transform, {bar_x + a * bar_w, y, (b - a) * bar_w, BAR_H}, t[ThemeColour::Thumb]);
  } else if (const auto* action = std::get_if<cell::Action>(&c)) {
    const float w = text_width(ui_, action->label, scale_of(transform));
    label(pixmap, transform, ui_, action->label, r, r.x + r.w / 2 - w / 2, colour);
  }
}

}  // namespace weftline
