// Stopping on programming errors: defects in the product's static tables or in a caller's use of
// the toolkit, which no user, host or stored data can cause.
#pragma once

#include <string_view>

namespace weftline_core {

// Writes the message and a newline to standard error and aborts.
[[noreturn]] void defect(std::string_view message);

}  // namespace weftline_core
