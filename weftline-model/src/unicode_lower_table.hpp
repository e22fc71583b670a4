// The generated lower-case mapping table (see unicode_lower_table.cpp).
#pragma once

#include <cstdint>

namespace weftline_model::detail {

// Code points first, first + stride, ..., last map to themselves plus delta.
struct LowerRun {
  uint32_t first;
  uint32_t last;
  uint8_t stride;
  int32_t delta;
};

extern const LowerRun LOWER_RUNS[181];

}  // namespace weftline_model::detail
