// Reading and compacting the model's change log.
#include "weftline_model/log.hpp"

#include <algorithm>

namespace weftline_model {

std::vector<ModelEvent> EventLog::read(uint64_t& position) const {
  // Read on every editor tick, nearly always with nothing new.
  if (position >= end()) {
    position = end();
    return {};
  }
  const uint64_t from = std::clamp(position, base_, end());
  const auto first = events_.begin() + static_cast<std::ptrdiff_t>(from - base_);
  std::vector<ModelEvent> out(first, events_.end());
  position = end();
  return out;
}

void EventLog::compact(std::span<const uint64_t> positions) {
  uint64_t upto = end();
  for (uint64_t p : positions) upto = std::min(upto, p);
  if (upto <= base_) return;
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(upto - base_));
  base_ = upto;
}

}  // namespace weftline_model
