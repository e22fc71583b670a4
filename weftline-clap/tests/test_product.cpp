// A small product for testing the shell: four parameters and an engine that records every call.
#include "test_product.hpp"

#include <algorithm>
#include <stdexcept>

#include "weftline_model/command_binding.hpp"
#include "weftline_model/param_binding.hpp"

namespace test_product {
namespace {

// Supplies a minimal plug-in whose engine logs the calls it receives, so a test can drive the
// shell and then inspect what reached the engine. The constant tables chain together: pages and
// controls feed LAYOUT, which INFO points to, which PLUGIN points to, and ENTRY exposes PLUGIN
// through CLAP. Instance walks that entry as a host would, and build makes the engine. All engines
// append to the one Recorder returned by recorder(), so calls from several instances interleave in
// a single list.
class RecordingEngine final : public weftline_bridge::Engine {
 public:
  void note(const weftline_bridge::NoteEvent& e) noexcept override {
    Call c{Call::Note};
    c.note = e;
    recorder().calls.push_back(c);
  }
  void set_param(uint32_t index, float value) noexcept override {
    Call c{Call::SetParam};
    c.index = index;
    c.value = value;
    recorder().calls.push_back(c);
  }
  void process(weftline_bridge::Channels channels) noexcept override {
    Call c{Call::Process};
    c.channels = channels.size();
    // The frame count comes from the first channel, which does not exist when the span is empty.
    // Two channels of 64 frames record channels 2 and frames 64, then 128 samples receive the fill
    // value.
    c.frames = channels.empty() ? 0 : channels[0].size();
    recorder().calls.push_back(c);
    for (auto ch : channels) std::fill(ch.begin(), ch.end(), recorder().fill);
  }
  void reset() noexcept override { recorder().calls.push_back(Call{Call::Reset}); }
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    sink.report(0, 0.5f, -0.25f);
    sink.report(7, 9.0f, 9.0f);
  }
  void set_tempo(double bpm) noexcept override {
    Call c{Call::Tempo};
    c.tempo = bpm;
    recorder().calls.push_back(c);
  }
};

std::unique_ptr<weftline_bridge::Engine> build(float rate) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates.
  if (!(rate > 0.0f)) return nullptr;
  if (rate == THROWING_RATE) throw std::runtime_error("engine construction failed");
  return std::make_unique<RecordingEngine>();
}

// CLAP reads the feature list up to a null pointer, so the nullptr must stay last.
constexpr const char* FEATURES[] = {"instrument", nullptr};

using weftline_core::ControlKind;
const std::array<weftline_core::Raster, 3> FX_PAGES{};
// The region is the lower half of the 200 by 100 faceplate, y 50 to 100. The knob ends at y 39,
// above it, while the tab spans y 40 to 54 and overlaps its top edge.
const std::array<weftline_core::PageGroup, 1> GROUPS = {
    weftline_core::PageGroup{"fx", FX_PAGES, {0, 50, 200, 50}}};
const std::array<weftline_core::Control, 2> CONTROLS = {
    weftline_core::Control{{10, 10, 29, 29}, "level", nullptr,
                           ControlKind::of(ControlKind::Tag::Knob), {0}, {}},
    weftline_core::Control{{10, 40, 60, 14}, "fx_0", nullptr, ControlKind::tab(0, "fx"), {1}, {}},
};

weftline::EditorState build_state(std::unique_ptr<weftline_bridge::EditorEnd> link) {
  // Bindings are pushed in the order of CONTROLS, knob first and tab second.
  std::vector<std::unique_ptr<weftline_model::Binding>> bindings;
  // The knob turns Level; the tab shows its page.
  bindings.push_back(std::make_unique<weftline_model::ParamKnob>(0));
  bindings.push_back(std::make_unique<weftline_model::TabButton>());
  return weftline::EditorState(LAYOUT, TABLE, std::move(bindings), std::move(link));
}

// Tests never touch the user's preset directory.
std::unique_ptr<weftline_presets::PresetStore> no_store(const weftline_shell::ProductInfo&) {
  return nullptr;
}

}  // namespace

const weftline_core::Layout LAYOUT{CONTROLS, GROUPS, 200, 100};

Recorder& recorder() {
  // Built on the first call, so it is ready whichever code asks first; its contents last until a
  // test clears them.
  static Recorder r;
  return r;
}

std::vector<Call> Recorder::of(Call::Kind kind) const {
  // Matches are copied in call order, so the result survives a later clear().
  std::vector<Call> out;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
               [&](const Call& c) { return c.kind == kind; });
  return out;
}

const weftline_shell::ProductInfo INFO{"Test Vendor", "Test-Product", "1.0.0", TABLE, {},
                                 &LAYOUT,       build_state};
const weftline_shell::WeftlinePlugin PLUGIN{"test.product", "TestProduct", FEATURES, &INFO, build,
                                           no_store};

namespace {
const clap_plugin_entry_t ENTRY = weftline_clap::entry_for<PLUGIN>();
}

Instance::Instance(weftline_host::Host& host) {
  // CLAP requires the entry's init before get_factory, and the plug-in's own init before its
  // extensions are queried.
  ENTRY.init("");
  const auto* factory =
      static_cast<const clap_plugin_factory_t*>(ENTRY.get_factory(CLAP_PLUGIN_FACTORY_ID));
  plugin = factory->create_plugin(factory, host.clap(), "test.product");
  plugin->init(plugin);
}

Instance::~Instance() {
  // Reverse of construction: the plug-in must be gone before the entry is deinitialised.
  plugin->destroy(plugin);
  ENTRY.deinit();
}

const clap_plugin_params_t* Instance::params() const {
  return static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
}

}  // namespace test_product

namespace test_product {
const clap_plugin_state_t* Instance::state() const {
  return static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
}
}  // namespace test_product
