// The text in the editor's corner: the product version and the build it came from.
#include "weftline_clap/badge.hpp"

#ifndef WEFTLINE_BUILD_STAMP
#define WEFTLINE_BUILD_STAMP "0000000 00:00"
#endif

namespace weftline_clap {

std::string badge_text(std::string_view version) {
  return "v" + std::string(version) + " " + WEFTLINE_BUILD_STAMP;
}

}  // namespace weftline_clap
