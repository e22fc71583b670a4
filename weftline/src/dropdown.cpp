// The dropdown field widget and the menu a dropdown control opens.
#include "weftline/dropdown.hpp"

#include <algorithm>
#include <cmath>

#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"
#include "weftline_core/code_widgets.hpp"

namespace weftline {

using weftline_core::Colour;
using weftline_core::Rect;

namespace {

constexpr float TEXT_X = 6.0f;         // label inset in the field
constexpr float CHEVRON_ROOM = 16.0f;  // the label stops this far before the right edge (at most h)
constexpr float EMPTY_W = 26.0f;       // a menu without labels
constexpr float MENU_TEXT_PAD = 16.0f + 10.0f;  // the list's text inset plus a margin on the right
constexpr float AREA_MARGIN = 2.0f;
constexpr float GAP = 2.0f;  // between the control and its menu
constexpr std::size_t MAX_ROWS = 12;
constexpr std::size_t FEW_ROWS = 4;  // below this many rows below, a menu with room above opens up
constexpr float LIST_PAD = 6.0f;

// Source-over of a translucent colour on another, as straight (not premultiplied) colours.
Colour composed(const Colour& top, const Colour& bottom) {
  // White at alpha 0.2 over an opaque grey of 0.1 gives alpha 0.2 + 1 * 0.8 = 1 and a channel of 1
  // * 0.2 + 0.1 * 0.8 = 0.28.
  const float a = top.a + bottom.a * (1 - top.a);
  // Two fully transparent colours would otherwise divide by zero in `mix`.
  if (a <= 0.0f) return {0, 0, 0, 0};
  const auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

}  // namespace

DropDownField::DropDownField(std::vector<std::string> labels)
    : labels_(std::move(labels)), ui_(weftline_text::ui_text()) {}

std::shared_ptr<DropDownField> DropDownField::over(const weftline_model::ParamSpec& spec) {
  return std::make_shared<DropDownField>(dropdown::labels_of(spec));
}

void DropDownField::draw(weftline_core::Pixmap& pixmap, const Rect& rect,
                         const weftline_core::Transform& transform,
                         const weftline_core::ControlState& state) {
  const Theme& t = theme::current();
  // The hover colour is laid over the background beforehand, so the field gets it as one finished
  // colour.
  const weftline_core::Field::Colours colours{
      t[ThemeColour::Background], composed(t[ThemeColour::Hover], t[ThemeColour::Background]),
      t[ThemeColour::Outline], t[ThemeColour::Text]};
  weftline_core::Field(colours).draw(pixmap, rect, transform, state);

  // At least one step keeps steps - 1 from going negative, which could not be converted to an
  // index.
  const float steps = static_cast<float>(std::max<uint16_t>(state.steps, 1));
  // std::clamp doesn't remove NaN, and converting NaN to an integer is undefined, so a non-finite
  // value counts as 0.
  const float v = std::isfinite(state.value) ? std::clamp(state.value, 0.0f, 1.0f) : 0.0f;
  // The value runs from 0 to 1 over the steps: with 5 steps, 0.5 gives round(0.5 * 4) = 2, the
  // third label.
  const auto index = static_cast<std::size_t>(std::round(v * (steps - 1)));
  // With more steps than labels the field stays without text instead of reading past the end.
  if (index >= labels_.size()) return;
  const float room = std::min(CHEVRON_ROOM, rect.h);
  const Rect clip{rect.x, rect.y, std::max(0.0f, rect.w - room), rect.h};
  label(pixmap, transform, ui_, labels_[index], clip, rect.x + TEXT_X, t[ThemeColour::Text]);
}

namespace dropdown {

std::vector<std::string> labels_of(const weftline_model::ParamSpec& spec) {
  const auto labels = spec.labels();
  return {labels.begin(), labels.end()};
}

// Builds the list that opens at a control, or returns null when the control or parameter is out of
// range. The width follows the widest label, and the height and side follow the room around the
// control.
std::unique_ptr<List> menu(EditorState& state, weftline_core::ControlId control, uint32_t param,
                           float scale) {
  const auto& layout = state.layout();
  const auto& model = state.model();
  if (control.value >= layout.controls.size() || param >= model.param_count()) return nullptr;
  const Rect c = layout.controls[control.value].rect;
  std::vector<std::string> items = labels_of(model.specs()[param]);
  const auto ui = weftline_text::ui_text();

  float widest = 0.0f;
  for (const auto& item : items) widest = std::max(widest, text_width(ui, item, scale));
  float w = items.empty() ? EMPTY_W : MENU_TEXT_PAD + widest;
  // The outer min lets the layout's width win over the control's. A widest label of 90 asks for
  // 116; in a layout 100 wide the menu gets 96.
  w = std::min(std::max(w, c.w), layout.width - 2 * AREA_MARGIN);

  // Between 1 and 12 rows; a menu without items keeps the height of one.
  const std::size_t n = std::max<std::size_t>(1, std::min(items.size(), MAX_ROWS));
  const float below = layout.height - AREA_MARGIN - (c.y + c.h + GAP);
  const float above = c.y - 2 * GAP;
  const auto rows_in = [&](float room) {
    // Only whole rows count. The floor of 1 is applied before the cast because negative room can't
    // be converted to an unsigned count.
    const float fit = std::floor((room - LIST_PAD) / List::ROW);
    return std::min(n, static_cast<std::size_t>(std::max(1.0f, fit)));
  };
  std::size_t rows = rows_in(below);
  float top = c.y + c.h + GAP;
  // The menu opens upwards only if there is more room above and fewer than 4 rows fit below. With
  // 10 items and 3 fitting below it may flip; with 3 items, all fitting, it stays below.
  if (above > below && rows < std::min(n, FEW_ROWS)) {
    rows = rows_in(above);
    // Sets the top so that the menu's bottom edge ends one GAP above the control.
    top = c.y - GAP - (static_cast<float>(rows) * List::ROW + LIST_PAD);
  }
  // The right edge is fitted first and the left margin has the last word.
  const float x = std::max(AREA_MARGIN, std::min(c.x, layout.width - AREA_MARGIN - w));
  const Rect place{x, top, w, static_cast<float>(rows) * List::ROW + LIST_PAD};

  // Counted here because the items are moved into the list on the next statement.
  const std::size_t count = items.size();
  auto list =
      std::make_unique<List>(place, std::move(items), [param](std::size_t choice, EditorState& s) {
        // The model holds the label's index itself, unlike the field above, whose value runs from
        // 0 to 1.
        s.edit([&](weftline_model::Edit& e) {
          e.begin(param);
          e.set(param, static_cast<float>(choice));
          e.end(param);
        });
        return Reply::close();
      });
  const float current = std::round(model.value(param));
  // NaN fails both comparisons, so it chooses no row, as does a value beyond the labels.
  if (current >= 0.0f && current < static_cast<float>(count)) {
    list->choose_centred(static_cast<std::size_t>(current));
  }
  return list;
}

}  // namespace dropdown

}  // namespace weftline
