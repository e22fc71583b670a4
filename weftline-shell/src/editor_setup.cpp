// The format-neutral start of an instance's main thread.
#include "weftline_shell/editor_setup.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "weftline_core/assets.hpp"
#include "weftline_host_native/presets.hpp"
#include "weftline_presets/memory_store.hpp"

namespace weftline_shell {
namespace {

// Builds the main-thread side of a new plug-in instance from the product's static tables, with a
// fallback where an optional entry is null. Both link ends start from the same default values; the
// editor end moves into the editor state, and the engine end is returned beside it for the audio
// side.
constexpr uint32_t TELEMETRY_FRAME_WORDS = 0;

// The faceplate of a product without an editor: no controls, no pages.
const weftline_core::Layout NO_FACEPLATE{};

}  // namespace

EditorSetup set_up_editor(const WeftlinePlugin& product) {
  const ProductInfo& ui = *product.info;
  std::vector<float> defaults;
  defaults.reserve(ui.params.size());
  for (const auto& spec : ui.params) defaults.push_back(spec.default_value);
  auto [ui_end, engine_end] = weftline_bridge::bridge_with_frame(
      defaults, weftline_bridge::LINK_CAPACITY, TELEMETRY_FRAME_WORDS);
  auto link = std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(ui_end));
  weftline::EditorState editor =
      ui.state ? ui.state(std::move(link))
               : weftline::EditorState(NO_FACEPLATE, ui.params, {}, std::move(link));
  editor.set_app_version({ui.name, ui.version});
  auto store = product.preset_store ? product.preset_store(ui) : default_preset_store(ui);
  // Catches a null from the product's own factory as well as from the default one, so the editor
  // is always handed a store.
  if (!store) store = std::make_unique<weftline_presets::MemoryStore>();
  editor.set_presets(std::move(store), ui.factory);
  return EditorSetup{std::move(editor), std::move(engine_end)};
}

weftline_host_native::RasterMaker faceplate_maker(const ProductInfo& ui) {
  // Static because the returned maker keeps only a pointer and runs after this function has
  // returned. A product's own raster must likewise outlive the maker.
  static const weftline_core::Raster NO_PICTURE{};
  const weftline_core::Raster* picture = ui.raster ? ui.raster : &NO_PICTURE;
  return [picture] {
    return std::make_unique<weftline_core::EmbeddedRaster>(*picture, weftline_core::FACEPLATE_FILL);
  };
}

std::unique_ptr<weftline_presets::PresetStore> default_preset_store(const ProductInfo& ui) {
  auto store = weftline_host_native::DirStore::default_for(ui.name);
  if (!store) return nullptr;
  return std::make_unique<weftline_host_native::DirStore>(std::move(*store));
}

}  // namespace weftline_shell
