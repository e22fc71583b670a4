// The state chunk between an editor state and the host.
#include "weftline_shell/state_io.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace weftline_shell {
namespace {

// The pairs that describe one editor window (the shown pages) are a project's, not a sound's.
weftline::UiPairs sound_pairs(weftline::UiPairs pairs) {
  std::erase_if(pairs, [](const auto& pair) { return pair.first.starts_with("page."); });
  return pairs;
}

}  // namespace

std::vector<uint8_t> save_chunk(const weftline::EditorState& state, ParamTable table, float zoom,
                                bool with_view) {
  if (with_view) return encode(table, state.model().values(), state.ui_state(), zoom);
  return encode(table, state.model().values(), sound_pairs(state.ui_state()),
                std::numeric_limits<float>::quiet_NaN());
}

weftline_model::Result<Restored> restore_chunk(weftline::EditorState& state,
                                               DecodedState loaded) {
  auto tuning = state.read_state_tuning(loaded.ui);
  if (!tuning) return weftline_model::error("invalid tuning in state: " + tuning.error());
  state.pump();
  const std::vector<float> before(state.model().values().begin(), state.model().values().end());
  state.handle_host(weftline_model::HostState{std::move(loaded.values)});
  Restored restored;
  restored.changed = !std::ranges::equal(state.model().values(), before);
  state.restore_ui_state(loaded.ui);
  state.play_tuning(std::move(*tuning));
  restored.wants_flush = state.take_needs_host_flush();
  return restored;
}

}  // namespace weftline_shell
