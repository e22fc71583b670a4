// The text in the editor's corner: the product version and the build it came from.
#pragma once

#include <string>
#include <string_view>

namespace weftline_clap {

// "v0.1.7 1a2b3c4 09:41": the version, the source revision and the build time (HH:MM, UTC).
std::string badge_text(std::string_view version);

}  // namespace weftline_clap
