// The synthesizer's plug-in table: what PolyZorbel hands to the framework.
#include "zorbel/plugin.hpp"

#include <algorithm>

#include "zorbel/params.hpp"

namespace zorbel {
namespace {

// Stands in for the voice engine until it lands: renders silence, keeps the contract.
class SilentEngine final : public weftline_bridge::Engine {
 public:
  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t, float) noexcept override {}
  void process(weftline_bridge::Channels channels) noexcept override {
    for (auto channel : channels) std::fill(channel.begin(), channel.end(), 0.0f);
  }
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    sink.report(0, 0.0f, 0.0f);
    sink.report(1, 0.0f, 0.0f);
  }
  void set_tempo(double) noexcept override {}
};

std::unique_ptr<weftline_bridge::Engine> build_engine(float sample_rate) {
  if (!(sample_rate > 0.0f)) return nullptr;
  return std::make_unique<SilentEngine>();
}

}  // namespace

const weftline_clap::PluginUi UI{"Ostrel Labs", "Poly-Zorbel", "0.1.7", PARAMS};

const weftline_clap::WeftlinePlugin PLUGIN{ID, CLAP_NAME, FEATURES, &UI, build_engine};

}  // namespace zorbel
