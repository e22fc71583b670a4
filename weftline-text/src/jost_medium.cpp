// The embedded face's bytes: the file is pinned, so its size is checked at build time.
#include "weftline_text/jost_medium.hpp"

namespace weftline_text {

static_assert(JOST_MEDIUM.size() == 61652, "assets/fonts/Jost_500Medium.ttf is not the pinned file");

}  // namespace weftline_text
