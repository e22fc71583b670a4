// The synthesizer's plug-in table: what PolyZorbel hands to the framework.
#include "zorbel/plugin.hpp"

#include "zorbel/faceplate.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/remote_pages.hpp"
#include "zorbel_engine/allocation.hpp"
#include "zorbel_engine/poly_engine.hpp"

namespace zorbel {
namespace {

std::unique_ptr<weftline_bridge::Engine> build_engine(float sample_rate) {
  return zorbel_engine::PolyEngine::build(sample_rate);
}

}  // namespace

const weftline_shell::ProductInfo INFO{"Ostrel Labs", "Poly-Zorbel", ZORBEL_VERSION, PARAMS, FACTORY_PRESETS,
                                 &LAYOUT,       state,           &FACEPLATE};

// Every voice can sound a note of its own, also two of the same key.
constexpr weftline_shell::VoiceInfo VOICES{zorbel_engine::VOICES, zorbel_engine::VOICES, true};

const weftline_shell::WeftlinePlugin PLUGIN{
    ID, CLAP_NAME, FEATURES, &INFO, build_engine, nullptr, REMOTE_PAGES, VOICES, LV2_URI};

}  // namespace zorbel
