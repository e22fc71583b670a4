// The editor's preset record.
#include "weftline/editor/presets.hpp"

namespace weftline {

using weftline_presets::PresetSetup;
using weftline_presets::PresetStore;
using weftline_presets::SharedStore;

void PresetSession::set_presets(std::unique_ptr<PresetStore> store,
                                std::span<const weftline_model::FactoryPreset> factory) {
  presets.emplace(PresetSetup{SharedStore(std::move(store)), factory});
}

}  // namespace weftline
