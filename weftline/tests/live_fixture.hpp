// A faceplate of two meters and a scope over real telemetry words: blocks written by the audio
// side's tap reach the editor's reader exactly as in the plug-in.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_bridge/telemetry.hpp"
#include "weftline_model/binding.hpp"

namespace live_fixture {

using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using Tag = weftline_core::ControlKind::Tag;

inline constexpr ControlId LEVEL{0};
inline constexpr ControlId FX_IN{1};
inline constexpr ControlId SCOPE{2};

inline const std::array<Control, 3> CONTROLS = {
    Control{{810, 278, 16, 130}, "level", nullptr, ControlKind::of(Tag::Meter), LEVEL, {}},
    Control{{356, 344, 20, 66}, "fx_in", nullptr, ControlKind::of(Tag::Meter), FX_IN, {}},
    Control{{345, 7, 420, 50}, "output", nullptr, ControlKind::of(Tag::Scope), SCOPE, {}},
};
inline const weftline_core::Layout LAYOUT{CONTROLS, {}, 842, 448};
inline const std::array<weftline_model::ParamSpec, 1> SPECS = {
    weftline_model::ParamSpec::continuous("Gain", 0.0f, 4.0f, 1.0f).id(1),
};

// Reports the same engine meter pairs at every block.
class MeterEngine final : public weftline_bridge::Engine {
 public:
  struct Report {
    unsigned slot;
    float first;
    float second;
  };
  std::vector<Report> reports;

  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t, float) noexcept override {}
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    for (const Report& r : reports) sink.report(r.slot, r.first, r.second);
  }
  void set_tempo(double) noexcept override {}
};

// An output block: `channels` channels of `frames` samples, each sample given by `at(channel, k)`
// with k the running frame number.
class Output {
 public:
  template <class At>
  Output(std::size_t channels, std::size_t frames, uint32_t first, At at)
      : data_(channels, std::vector<float>(frames)) {
    for (std::size_t c = 0; c < channels; ++c) {
      for (std::size_t i = 0; i < frames; ++i) data_[c][i] = at(c, first + i);
      spans_.emplace_back(data_[c]);
    }
  }
  weftline_bridge::Channels channels() const { return spans_; }
  std::size_t count() const { return data_.size(); }

 private:
  std::vector<std::vector<float>> data_;
  std::vector<std::span<float>> spans_;
};

// The editor state of the faceplate above, with the audio end of its link at hand.
struct Editor {
  std::unique_ptr<weftline::EditorState> state;
  weftline_bridge::EngineEnd end;
  MeterEngine engine;

  Editor() : end(make()) {}

  // One process call's telemetry: `frames` frames of `channels` channels from `at`.
  template <class At>
  void write(std::size_t channels, std::size_t frames, At at) {
    const Output out(channels, frames, end.telemetry().frames_written(), at);
    end.telemetry().write_block(engine, out.channels(), out.count());
  }
  void write_constant(std::size_t channels, std::size_t frames, float left, float right) {
    write(channels, frames, [&](std::size_t c, uint32_t) { return c == 0 ? left : right; });
  }

 private:
  weftline_bridge::EngineEnd make() {
    const std::vector<float> defaults = {SPECS[0].default_value};
    auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
    std::vector<std::unique_ptr<weftline_model::Binding>> bindings;
    for (std::size_t i = 0; i < CONTROLS.size(); ++i) {
      bindings.push_back(std::make_unique<weftline_model::Unbound>());
    }
    state = std::make_unique<weftline::EditorState>(
        LAYOUT, SPECS, std::move(bindings),
        std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor)));
    return std::move(bridge.engine);
  }
};

inline float db(float linear) { return 20.0f * std::log10(linear); }

}  // namespace live_fixture
