// Host parameter-value events to (row, value).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "weftline_bridge/expression.hpp"
#include "weftline_clap/abi.hpp"
#include "weftline_model/param.hpp"
#include "weftline_model/result.hpp"
#include "weftline_shell/param_ids.hpp"

namespace weftline_clap {

using weftline_shell::ParamIds;
using weftline_shell::ParamTable;
static_assert(weftline_shell::NO_ID == CLAP_INVALID_ID);

struct RowValue {
  uint32_t row;
  float value;
};

// A core-space parameter-value event for a known id, narrowed to f32 and clamped by its row.
// audio thread (also main thread during an inactive flush)
std::optional<RowValue> param_value(const clap_event_header_t* event, const ParamIds& ids,
                                    ParamTable table) noexcept;

// A core-space parameter-modulation event for a known modulatable id and a finite amount.
// audio thread
std::optional<weftline_bridge::ParamMod> param_mod(const clap_event_header_t* event,
                                                   const ParamIds& ids, ParamTable table) noexcept;

// Fills the host's description of one row.
void fill_param_info(const weftline_model::ParamSpec& spec, clap_param_info_t& info) noexcept;

// Copies text into a host buffer of the given capacity (cut at capacity - 1 bytes, NUL-terminated);
// false when nothing was written.
bool copy_to_host(std::string_view text, char* buffer, uint32_t capacity) noexcept;

}  // namespace weftline_clap
