// Host parameter-value events and parameter descriptions.
#include "weftline_clap/params.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace weftline_clap {

// Reads the host's parameter events and describes parameters back to it. param_value and param_mod
// share one pattern: check the header and size, cast, turn the CLAP id into a table row, and
// return nullopt if a step fails. A value is clamped to the row's range, while a modulation amount
// is passed on as an offset with its note address. fill_param_info and copy_to_host write into the
// host's fixed buffers and always leave room for the terminator.
std::optional<RowValue> param_value(const clap_event_header_t* event, const ParamIds& ids,
                                    ParamTable table) noexcept {
  if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
      event->size < sizeof(clap_event_param_value_t)) {
    return std::nullopt;
  }
  const auto* pv = reinterpret_cast<const clap_event_param_value_t*>(event);
  if (pv->param_id == CLAP_INVALID_ID) return std::nullopt;
  const auto row = ids.index(pv->param_id);
  if (!row || *row >= table.size()) return std::nullopt;
  // A NaN would pass through clamp and poison the engine and the editor; it carries no value.
  if (std::isnan(pv->value)) return std::nullopt;
  const float value = table[*row].clamp(static_cast<float>(pv->value));
  return RowValue{*row, value};
}

std::optional<weftline_bridge::ParamMod> param_mod(const clap_event_header_t* event,
                                                   const ParamIds& ids, ParamTable table) noexcept {
  if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_MOD ||
      event->size < sizeof(clap_event_param_mod_t)) {
    return std::nullopt;
  }
  const auto* pm = reinterpret_cast<const clap_event_param_mod_t*>(event);
  // An infinite amount is refused as well as NaN, because nothing clamps a modulation later in
  // this function. A port index of -1 is the wildcard and passes.
  if (pm->param_id == CLAP_INVALID_ID || !std::isfinite(pm->amount) || pm->port_index > 0) {
    return std::nullopt;
  }
  const auto row = ids.index(pm->param_id);
  // Modulation aimed at a parameter that was not declared modulatable is dropped, matching the
  // flags that fill_param_info gives the host.
  if (!row || *row >= table.size() || !table[*row].modulatable) return std::nullopt;
  return weftline_bridge::ParamMod{*row, {pm->note_id, pm->channel, pm->key}, pm->amount};
}

void fill_param_info(const weftline_model::ParamSpec& spec, clap_param_info_t& info) noexcept {
  uint32_t flags = 0;
  if (spec.kind.is_discrete()) flags |= CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
  // A parameter that cannot be automated is also hidden from the host's lists, so each row gets
  // exactly one of these two flags.
  flags |= spec.automatable ? CLAP_PARAM_IS_AUTOMATABLE : CLAP_PARAM_IS_HIDDEN;
  if (spec.modulatable) {
    flags |= CLAP_PARAM_IS_MODULATABLE | CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID |
             CLAP_PARAM_IS_MODULATABLE_PER_KEY;
  }
  info.id = spec.id().value_or(CLAP_INVALID_ID);
  info.flags = flags;
  info.cookie = nullptr;
  std::memset(info.name, 0, sizeof(info.name));
  // One byte is held back, so a name that is too long is cut and still ends in the zero written by
  // the memset above.
  const std::size_t n = std::min<std::size_t>(spec.name.size(), sizeof(info.name) - 1);
  std::memcpy(info.name, spec.name.data(), n);
  std::memset(info.module, 0, sizeof(info.module));
  info.min_value = spec.min;
  info.max_value = spec.max;
  info.default_value = spec.default_value;
}

// Copies as much as fits: "Gain" with a capacity of 3 becomes "Ga" and still counts as success.
// Empty text or a capacity of 1 leaves an empty string and returns false.
bool copy_to_host(std::string_view text, char* buffer, uint32_t capacity) noexcept {
  if (!buffer || capacity == 0) return false;
  const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n > 0;
}

}  // namespace weftline_clap
