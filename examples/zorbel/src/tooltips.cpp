// Tooltip texts of the controls whose value alone says too little: VCO 2's interval, the voice
// stacks of Width, the synced repeat rate and the matrix's active slots.
#include <algorithm>
#include <cmath>

#include "weftline_model/message.hpp"
#include "zorbel/bindings.hpp"
#include "zorbel/params.hpp"
#include "zorbel_engine/effect_vco.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/repeat_clock.hpp"

namespace zorbel {
namespace {

using weftline_model::fill;

// Turns model values into tooltip lines. Each function reads its rows, rounds and clamps those
// that stand for steps, and puts the result behind a name, which for parameters comes from the
// specs. repeat_text gives no text while sync is off, and matrix_text words the count from
// active_matrix_slots.
constexpr int STACK_VOICES = 16;

// Switches are stored as floats: 0.5 and above is on, and NaN counts as off.
bool on(const weftline_model::Model& model, uint32_t r) { return model.value(r) >= 0.5f; }

const char* plural(long count) { return count == 1 ? "" : "s"; }

}  // namespace

std::string vco2_text(const weftline_model::Model& model) {
  const float tuning = model.value(row::TUNING);
  // NaN is caught first because lround has no defined result for it. The clamp keeps the cast
  // below within the values 0 to 2.
  const long t = std::isnan(tuning) ? 0 : std::clamp(std::lround(tuning), 0L, 2L);
  return fill(
      "{}  {}", model.specs()[row::VCO2].name,
      zorbel_engine::describe(static_cast<zorbel_engine::Tuning>(t), model.value(row::VCO2)));
}

std::string width_text(const weftline_model::Model& model) {
  const float width = model.value(row::WIDTH);
  // The row holds the voices beyond the first, so 2 means 3 voices. The lower bound of 1 also
  // protects the division below.
  const long voices = std::isnan(width) ? 1 : std::clamp(std::lround(width) + 1, 1L, 16L);
  const bool solo = on(model, row::MODE);
  // Whole stacks only: 3 voices give 16 / 3 = 5 stacks and leave 1 voice dark. In solo there is
  // one stack, leaving 13 dark.
  const long stacks = solo ? 1 : STACK_VOICES / voices;
  std::string text = fill("{}  {} stack{} of {} voice{}", model.specs()[row::WIDTH].name, stacks,
                          plural(stacks), voices, plural(voices));
  if (stacks * voices != STACK_VOICES) text += fill(", {} dark", STACK_VOICES - stacks * voices);
  if (solo) text += " (SOLO)";
  return text;
}

std::optional<std::string> repeat_text(const weftline_model::Model& model) {
  if (!on(model, row::SYNC)) return std::nullopt;
  const auto& division = zorbel_engine::RateDivision::for_position(model.value(row::REPEAT_SPEED));
  return fill("{}  {}", model.specs()[row::REPEAT_SPEED].name, division.label);
}

unsigned active_matrix_slots(const weftline_model::Model& model) {
  unsigned active = 0;
  for (uint32_t s = 0; s < MOD_SLOT_COUNT; ++s) {
    // A new slot for each round, so no field carries over from the slot before.
    zorbel_engine::Slot slot;
    for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
      const auto field = static_cast<ModField>(f);
      slot.set(field, model.value(mod_slot_row(s, field)));
    }
    if (slot.on && slot.in_scope()) ++active;
  }
  return active;
}

std::string matrix_text(const weftline_model::Model& model) {
  const unsigned active = active_matrix_slots(model);
  return fill("Matrix  {} slot{} active", active, plural(active));
}

}  // namespace zorbel
