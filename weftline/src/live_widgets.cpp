// Copying published live readings into the meter and scope widgets.
#include "weftline/live_widgets.hpp"

#include "weftline/editor.hpp"

namespace weftline {

bool LiveMeter::update(EditorState& state) {
  const MeterEntry* entry = state.live().meter(control_);
  if (!entry) return false;
  if (copied_ == entry->generation) return false;
  copied_ = entry->generation;
  *meter_.reading() = entry->reading;
  return true;
}

bool LiveScope::update(EditorState& state) {
  const Live& live = state.live();
  if (copied_ == live.scope_generation) return false;
  copied_ = live.scope_generation;
  *scope_.samples() = live.snapshot;
  return true;
}

}  // namespace weftline
