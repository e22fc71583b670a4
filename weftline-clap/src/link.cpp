// The editor's changes as CLAP parameter-value and gesture events.
#include "weftline_clap/link.hpp"

namespace weftline_clap {
namespace {

// Rows without a CLAP id cannot be addressed by the host; they still reach the engine.
std::optional<clap_id> host_id(ParamTable table, uint32_t row) noexcept {
  if (row >= table.size()) return std::nullopt;
  return table[row].id();
}

}  // namespace

void ClapOutput::value(uint32_t row, float value) noexcept {
  const auto id = host_id(table_, row);
  if (!id || out_ == nullptr || out_->try_push == nullptr) return;
  clap_event_param_value_t event{};
  event.header.size = sizeof(clap_event_param_value_t);
  event.header.time = 0;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = CLAP_EVENT_PARAM_VALUE;
  event.header.flags = 0;
  event.param_id = *id;
  event.cookie = nullptr;
  event.note_id = -1;
  event.port_index = -1;
  event.channel = -1;
  event.key = -1;
  event.value = static_cast<double>(value);
  (void)out_->try_push(out_, &event.header);
}

void ClapOutput::gesture(uint32_t row, bool begin) noexcept {
  const auto id = host_id(table_, row);
  if (!id || out_ == nullptr || out_->try_push == nullptr) return;
  clap_event_param_gesture_t event{};
  event.header.size = sizeof(clap_event_param_gesture_t);
  event.header.time = 0;
  event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  event.header.type = begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
  event.header.flags = 0;
  event.param_id = *id;
  (void)out_->try_push(out_, &event.header);
}

}  // namespace weftline_clap
