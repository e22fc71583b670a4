// The modulation-matrix table: its columns, a row per slot, the rules that dim rows and choices,
// the source choice that switches an empty slot on, and the clear cell.
#include "zorbel/matrix_panel.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace zorbel {

using weftline::Cell;
using weftline::Column;
using weftline::EditorState;
using weftline::Reply;
using weftline::Row;
namespace cell = weftline::cell;

namespace {

constexpr float BUTTON_GAP = 4.0f;  // between the panel's bottom and the matrix button
constexpr std::string_view CLEAR_LABEL = "×";

const std::array<Column, 9> COLUMNS = {{
    {"On", 26},
    {"#", 20},
    {"Source", 86},
    {"Dest", 100},
    {"Depth", 110},
    {"Curve", 86},
    {"Scale By", 86},
    {"Scale Curve", 86},
    {"", 24},  // the clear cell
}};

uint32_t field_row(uint32_t slot, ModField field) { return mod_slot_row(slot, field); }

// A slot is empty while all seven of its values are 0.
bool slot_empty(const weftline_model::Model& model, uint32_t slot) {
  for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
    if (model.value(field_row(slot, static_cast<ModField>(f))) != 0.0f) return false;
  }
  return true;
}

// The source choice: on an empty slot it also switches the slot on, or the new routing would
// stay silent; both edits are one undo step.
void set_source(EditorState& state, uint32_t param, std::size_t choice) {
  const uint32_t slot = mod_slot(param);
  const bool empty = slot_empty(state.model(), slot);
  const uint32_t on = field_row(slot, ModField::On);
  state.edit([&](weftline_model::Edit& e) {
    e.group([&](weftline_model::Edit& g) {
      g.begin(param);
      g.set(param, static_cast<float>(choice));
      g.end(param);
      if (!empty) return;
      g.begin(on);
      g.set(on, 1.0f);
      g.end(on);
    });
  });
}

// Every value of the slot back to 0, as one undo step.
Reply clear(EditorState& state, uint32_t slot) {
  state.edit([&](weftline_model::Edit& e) {
    e.group([&](weftline_model::Edit& g) {
      for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
        const uint32_t p = field_row(slot, static_cast<ModField>(f));
        g.begin(p);
        g.set(p, 0.0f);
        g.end(p);
      }
    });
  });
  return Reply::redraw();
}

Row slot_row(uint32_t slot) {
  const auto p = [slot](ModField f) { return field_row(slot, f); };
  std::vector<Cell> cells = {
      cell::Toggle{p(ModField::On)},
      cell::Text{std::to_string(slot + 1)},
      cell::ChoiceWith{p(ModField::Source), set_source},
      cell::Choice{p(ModField::Dest)},
      cell::Value{p(ModField::Depth)},
      cell::Choice{p(ModField::Curve)},
      cell::Choice{p(ModField::ScaleBy)},
      cell::Choice{p(ModField::ScaleCurve)},
      cell::Action{std::string(CLEAR_LABEL), [slot](EditorState& s) { return clear(s, slot); }},
  };
  return Row(std::move(cells))
      .dim_when([slot](const EditorState& s) { return !matrix_slot(s.model(), slot).in_scope(); })
      .dim_choices_when([](const EditorState& s, uint32_t param, std::size_t choice) {
        return matrix_choice_ruled_out(s.model(), param, choice);
      });
}

}  // namespace

weftline_core::Rect matrix_panel_rect() {
  const weftline_core::Rect button = CONTROLS[MATRIX_BUTTON.value].rect;
  return {std::round((FACEPLATE_WIDTH - MATRIX_PANEL_WIDTH) / 2),
          button.y - BUTTON_GAP - MATRIX_PANEL_HEIGHT, MATRIX_PANEL_WIDTH, MATRIX_PANEL_HEIGHT};
}

zorbel_engine::Slot matrix_slot(const weftline_model::Model& model, uint32_t slot) {
  zorbel_engine::Slot s;
  for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
    const auto field = static_cast<ModField>(f);
    s.set(field, model.value(field_row(slot, field)));
  }
  return s;
}

bool matrix_choice_ruled_out(const weftline_model::Model& model, uint32_t param,
                             std::size_t choice) {
  if (!is_mod_row(param)) return false;
  const ModField field = mod_field(param);
  zorbel_engine::Slot copy = matrix_slot(model, mod_slot(param));
  copy.set(field, static_cast<float>(choice));
  switch (field) {
    case ModField::Source:
      return !zorbel_engine::dest::takes(copy.destination, copy.source);
    case ModField::Dest:
      return !copy.in_scope();
    case ModField::ScaleBy:
      return choice != 0 && !zorbel_engine::dest::takes(copy.destination, copy.scale_by);
    default:
      return false;
  }
}

std::unique_ptr<weftline::Table> matrix_panel() {
  std::vector<Row> rows;
  for (uint32_t slot = 0; slot < MOD_SLOT_COUNT; ++slot) rows.push_back(slot_row(slot));
  return std::make_unique<weftline::Table>(
      matrix_panel_rect(), std::vector<Column>(COLUMNS.begin(), COLUMNS.end()), std::move(rows));
}

}  // namespace zorbel
