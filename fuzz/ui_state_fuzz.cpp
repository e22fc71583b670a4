// libFuzzer target: restoring arbitrary editor texts (pairs separated by NUL bytes, key and value
// by the first '=') into an editor state, then checking that what it saves restores to the same.
//
// Run with scripts/fuzz ui_state [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_presets/memory_store.hpp"

namespace {

const std::array<weftline_model::ParamSpec, 1> TABLE = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1)};
const std::array<weftline_core::Raster, 3> THREE{};
const std::array<weftline_core::Raster, 1> ONE{};
const std::array<weftline_core::PageGroup, 3> GROUPS = {weftline_core::PageGroup{"fx", THREE, {}},
                                                        weftline_core::PageGroup{"mod", ONE, {}},
                                                        weftline_core::PageGroup{"", THREE, {}}};
const weftline_core::Layout LAYOUT{{}, GROUPS, 842, 448};
const std::array<weftline_model::FactoryPreset, 2> FACTORY = {
    weftline_model::FactoryPreset{"Bass", "One", ""}, weftline_model::FactoryPreset{"Pad", "Two", ""}};

// Builds an editor state with a new bridge, an empty store and the same fixed tables, so that two
// calls give equal starting points that share no restored texts.
weftline::EditorState make_state() {
  const float defaults[] = {0.5f};
  auto bridge = weftline_bridge::bridge_with_frame(defaults, 1024, 0);
  weftline::EditorState state(LAYOUT, TABLE, {},
                              std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor)));
  state.set_presets(std::make_unique<weftline_presets::MemoryStore>(), FACTORY);
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  weftline::UiPairs pairs;
  std::size_t start = 0;
  // The comparison includes the end, so the text after the last NUL counts as a pair even when it
  // is empty. Empty input gives one pair of empty texts, and "a=1" followed by a NUL gives a pair
  // (a, 1) and an empty one.
  while (start <= input.size()) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view pair = input.substr(start, end - start);
    // Only the first '=' separates: "k=a=b" gives the key k and the value a=b. A text without one
    // becomes a key with an empty value.
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      pairs.emplace_back(std::string(pair), std::string());
    } else {
      pairs.emplace_back(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  weftline::EditorState state = make_state();
  state.restore_ui_state(pairs);
  for (std::size_t g = 0; g < GROUPS.size(); ++g) {
    // A restored page number is later an index, so it has to lie below the page count of its own
    // group whatever the text said.
    if (state.pages()[g] >= GROUPS[g].page_count()) std::abort();
  }
  const weftline::UiPairs saved = state.ui_state();
  // The input itself may be changed or dropped on the way in, so it is not compared. What the
  // first state saved must come back identical, in content and order, from a second, fresh one.
  weftline::EditorState other = make_state();
  other.restore_ui_state(saved);
  if (other.ui_state() != saved) std::abort();
  return 0;
}
