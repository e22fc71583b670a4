// The editor's name for a busy-checked cell kept to one thread by its owner.
#pragma once

#include "weftline_core/busy_cell.hpp"

namespace weftline {

// Shared by handle; a nested call that finds the value in use is refused instead of touching it
// twice (see weftline_core::BusyCell).
template <class T>
using SharedCell = weftline_core::BusyCell<T>;

}  // namespace weftline
