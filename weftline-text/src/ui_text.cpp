// One face and one glyph cache per UI thread.
#include "weftline_text/ui_text.hpp"

#include "weftline_text/jost_medium.hpp"

namespace weftline_text {

namespace {

// The embedded face's id in every glyph-cache key.
constexpr uint32_t JOST_MEDIUM_ID = 0;

}  // namespace

UiText ui_text() {
  thread_local const UiText shared{std::make_shared<const Face>(JOST_MEDIUM, JOST_MEDIUM_ID),
                                   TextHandle()};
  return shared;
}

}  // namespace weftline_text
