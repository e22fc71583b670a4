// A grid of parameter cells under column headings: each cell shows and edits one parameter (a
// toggle box, a choice opened as a list, a value dragged sideways), shows text or runs an action.
// Rows can be dimmed and choices ruled out by product rules. The product's modulation matrix is
// one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "weftline/list.hpp"
#include "weftline/panel.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

namespace cell {
struct Text {
  std::string text;
};
// An on/off box: a press switches the value as one complete edit.
struct Toggle {
  uint32_t param = 0;
};
// The current choice's label: a press opens the choice menu.
struct Choice {
  uint32_t param = 0;
};
// As Choice, but the pick calls `setter` instead of setting the value.
struct ChoiceWith {
  uint32_t param = 0;
  std::function<void(EditorState& state, uint32_t param, std::size_t choice)> setter;
};
// The formatted value, dragged sideways; with the command modifier a press resets it.
struct Value {
  uint32_t param = 0;
};
// A centred label that runs `run` when pressed.
struct Action {
  std::string label;
  std::function<Reply(EditorState& state)> run;
};
}  // namespace cell

using Cell = std::variant<cell::Text, cell::Toggle, cell::Choice, cell::ChoiceWith, cell::Value,
                          cell::Action>;

struct Column {
  std::string heading;
  float width = 0.0f;  // logical units; columns stand side by side from the table's left + 1
};

struct Row {
  // Whether the row is drawn dimmed.
  using DimRule = std::function<bool(const EditorState& state)>;
  // Whether a choice of a menu opened from this row is ruled out (drawn dimmed in the menu).
  using ChoiceRule =
      std::function<bool(const EditorState& state, uint32_t param, std::size_t choice)>;

  explicit Row(std::vector<Cell> row_cells) : cells(std::move(row_cells)) {}
  Row&& dim_when(DimRule rule) && {
    dim_rule = std::move(rule);
    return std::move(*this);
  }
  Row&& dim_choices_when(ChoiceRule rule) && {
    choice_rule = std::move(rule);
    return std::move(*this);
  }

  std::vector<Cell> cells;  // one per column, in column order
  DimRule dim_rule;
  ChoiceRule choice_rule;
};

class Table final : public Panel {
 public:
  static constexpr float HEADING = 20.0f;  // heading line height
  static constexpr float ROW = 20.0f;      // row height
  static constexpr float CLOSE = 20.0f;    // close button side
  // A drag this many units wide sweeps a value's whole range (ten times that with Shift).
  static constexpr float DRAG_SPAN = 300.0f;

  // Reads the parameters once (refresh), so the first update repaints every row.
  Table(const weftline_core::Rect& rect, std::vector<Column> columns, std::vector<Row> rows,
        EditorState& state, bool close_button = true);
  // For a factory that cannot reach the state while it is in use: the cells show their values
  // from the first update on, which the view runs before the table is first drawn.
  Table(const weftline_core::Rect& rect, std::vector<Column> columns, std::vector<Row> rows,
        bool close_button = true);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The choice menu of a Choice or ChoiceWith cell, placed below or above the cell inside the
  // editor area; nothing for other cells.
  std::unique_ptr<List> menu(EditorState& state, std::size_t row, std::size_t column) const;
  // A parameter's current normalised value.
  static float normalized(const EditorState& state, uint32_t param);
  // Reads the shown values and dim flags; the rows whose display changed since the last refresh.
  std::vector<std::size_t> refresh(const EditorState& state);

  // Where things are, in logical units, as the table is scrolled now.
  weftline_core::Rect cell_rect(std::size_t row, std::size_t column) const;
  weftline_core::Rect row_rect(std::size_t row) const;
  std::optional<weftline_core::Rect> close_rect() const;
  bool row_dimmed(std::size_t row) const { return row < dims_.size() && dims_[row]; }

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }
  Reply update(EditorState& state) override;

 private:
  struct Hit {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(const Hit&) const = default;
  };
  struct Drag {
    uint32_t param = 0;
    float start = 0.0f;  // normalised value at the press
    float x = 0.0f;      // press position
    // The state the gesture is open in: a table closed in the middle of a drag (Escape, the
    // window closing) still ends it, or the model would refuse undo from then on. The editor
    // state outlives every panel.
    EditorState* state = nullptr;
  };
  void end_drag();

  std::optional<Hit> hit(float x, float y) const;
  bool on_close(float x, float y) const;
  Reply press(const weftline_core::RawEvent& event, EditorState& state);
  Reply hover(float x, float y);
  void draw_cell(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
                 std::size_t row, std::size_t column, const weftline_core::Colour& colour);
  float body_top() const noexcept { return rect_.y + 1.0f + HEADING; }

  // layout
  weftline_core::Rect rect_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  bool close_button_ = true;
  // what is shown, copied out of the state by refresh, so drawing needs no state and changes
  // are found by comparison
  struct Shown {
    float value = 0.0f;   // normalised; NaN until the first refresh
    float origin = 0.0f;  // where a value's bar starts: the normalised zero of a range across 0
    std::string text;     // label or formatted value
  };
  std::vector<std::vector<Shown>> shown_;  // per row, per cell
  std::vector<bool> dims_;
  std::vector<std::size_t> changed_;  // rows changed by refreshes not yet answered by update
  // pointer
  std::optional<Hit> hovered_;
  bool close_hovered_ = false;
  std::optional<Drag> drag_;
  float scroll_ = 0.0f;
  weftline_text::UiText ui_;
};

}  // namespace weftline
