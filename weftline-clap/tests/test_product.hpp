// A small product for testing the shell: four parameters and an engine that records every call.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "weftline_bridge/engine.hpp"
#include "weftline_clap/entry.hpp"
#include "weftline_clap/instance.hpp"
#include "weftline_host/host.hpp"

namespace test_product {

struct Call {
  enum Kind { Note, SetParam, Process, Reset, Tempo, Meters } kind;
  uint32_t index = 0;     // SetParam
  float value = 0.0f;     // SetParam
  std::size_t frames = 0; // Process
  std::size_t channels = 0;
  double tempo = 0.0;
  weftline_bridge::NoteEvent note{weftline_bridge::Midi{0, 0, 0}};
};

// Every call of every recording engine, in order; reserved so recording never allocates.
struct Recorder {
  std::vector<Call> calls;
  float fill = 0.25f;  // what process writes into each sample
  Recorder() { calls.reserve(1 << 16); }
  std::vector<Call> of(Call::Kind kind) const;
  void clear() { calls.clear(); }
};
Recorder& recorder();

inline constexpr std::string_view MODES[] = {"Lin", "Geo", "Rnd"};
inline const std::array<weftline_model::ParamSpec, 4> TABLE = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
    weftline_model::ParamSpec::toggle("Power", 0.0f).id(2),
    weftline_model::ParamSpec::choice("Mode", MODES, 0.0f).hidden().id(3),
    weftline_model::ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f).with_unit("dB", 1).id(10),
};

// build_engine throws at this rate, to test the boundary.
inline constexpr float THROWING_RATE = 12345.0f;

// A faceplate of two controls (the Level knob and a tab) and one page group "fx" of three pages.
extern const weftline_core::Layout LAYOUT;
extern const weftline_shell::ProductInfo INFO;
extern const weftline_shell::WeftlinePlugin PLUGIN;

// One initialised instance created through the factory, destroyed when dropped.
class Instance {
 public:
  explicit Instance(weftline_host::Host& host);
  ~Instance();
  const clap_plugin_t* plugin = nullptr;
  const clap_plugin_params_t* params() const;
  const clap_plugin_state_t* state() const;
  // The shell's instance behind the plug-in, for reaching its editor state.
  weftline_clap::Instance& shell() const { return *weftline_clap::Instance::from(plugin); }
};

}  // namespace test_product
