// Programming-error stops.
#include "weftline_core/defect.hpp"

#include <cstdio>
#include <cstdlib>

namespace weftline_core {

// Prints the message by its length, as a string_view need not end in null, then aborts.
void defect(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace weftline_core
