// A small faceplate over four parameters, built on a real link so tests see what the audio side
// would receive.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_bridge/link.hpp"

namespace editor_fixture {

inline constexpr std::string_view MODES[] = {"Lin", "Geo", "Rnd"};
// Bindings, events and the model address a parameter by its position here, 0 to 3. The id() values
// run from 1 to 4 and are a separate number.
inline const std::array<weftline_model::ParamSpec, 4> SPECS = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
    weftline_model::ParamSpec::toggle("Power", 0.0f).id(2),
    weftline_model::ParamSpec::choice("Mode", MODES, 0.0f).id(3),
    weftline_model::ParamSpec::continuous("Gain", 0.0f, 4.0f, 1.0f).with_unit("x", 2).id(4),
};

// Names its parameters, fits any control, optionally describes itself.
class ParamsBinding final : public weftline_model::Binding {
 public:
  // An empty text: no description of its own.
  explicit ParamsBinding(std::vector<uint32_t> params, std::string text = "")
      : params_(std::move(params)), text_(std::move(text)) {}
  // The span points into params_, so it must not outlive the binding. Order counts: the first
  // entry is the one a tooltip describes.
  std::span<const uint32_t> params() const override { return params_; }
  std::optional<std::string> describe(const weftline_model::Model&) const override {
    // With no text here, the editor falls back to the first parameter's name and value.
    if (text_.empty()) return std::nullopt;
    return text_;
  }
  weftline_model::Status attach(const weftline_core::Control&,
                                std::span<const weftline_model::ParamSpec>,
                                const weftline_core::Layout&) override {
    // Accepts without looking at the arguments, so it can be paired with a knob, a toggle or a tab
    // alike. An index beyond the table is still caught when the editor state is built.
    return {};
  }

 private:
  std::vector<uint32_t> params_;
  std::string text_;
};

using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using Tag = weftline_core::ControlKind::Tag;

// The array sizes set the page limits: fx has pages 0 to 2, mod has 0 and 1.
inline const std::array<weftline_core::Raster, 3> FX_PAGES{};
inline const std::array<weftline_core::Raster, 2> MOD_PAGES{};
inline const std::array<weftline_core::PageGroup, 2> GROUPS = {
    weftline_core::PageGroup{"fx", FX_PAGES, {400, 270, 260, 130}},
    weftline_core::PageGroup{"mod", MOD_PAGES, {0, 0, 100, 100}},
};
// Each id equals the position in the array, which is also the position of the control's binding.
// Names may repeat: two controls are called "level", and messages put the kind in front, as in
// knob.level.
inline const std::array<Control, 6> CONTROLS = {
    Control{{10, 10, 29, 29}, "level", nullptr, ControlKind::of(Tag::Knob), ControlId{0}, {}},
    Control{{50, 10, 17, 35}, "power", nullptr, ControlKind::of(Tag::Toggle), ControlId{1}, {}},
    Control{{90, 10, 29, 29}, "both", nullptr, ControlKind::of(Tag::Knob), ControlId{2}, {}},
    Control{{172, 11, 140, 18}, "program", nullptr, ControlKind::of(Tag::Preset), ControlId{3}, {}},
    Control{{810, 278, 16, 130}, "level", nullptr, ControlKind::of(Tag::Meter), ControlId{4}, {}},
    Control{{400, 271, 82, 14}, "fx_0", nullptr, ControlKind::tab(0, "fx"), ControlId{5}, {}},
};
// Defined after the arrays it is built from, so that they are initialised first.
inline const weftline_core::Layout LAYOUT{CONTROLS, GROUPS, 842, 448};

inline std::vector<std::unique_ptr<weftline_model::Binding>> bindings() {
  std::vector<std::unique_ptr<weftline_model::Binding>> b;
  b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{0}));
  b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{1}, "Power switch"));
  // Gain comes first and Level second, so Level belongs to controls 0 and 2 while the tooltip of
  // control 2 shows Gain.
  b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{3, 0}));
  b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{}));
  b.push_back(std::make_unique<weftline_model::Unbound>());
  b.push_back(std::make_unique<ParamsBinding>(std::vector<uint32_t>{}));
  return b;
}

// Both ends of a link over the table's defaults.
struct Linked {
  weftline_bridge::EngineEnd engine;
  // Tests move this into an EditorState, which leaves the pointer null; engine stays behind to
  // observe.
  std::unique_ptr<weftline_bridge::LinkEditorEnd> ui;
};

inline Linked link() {
  std::vector<float> defaults;
  // Values go in table order, so an index means the same parameter on both ends.
  for (const auto& spec : SPECS) defaults.push_back(spec.default_value);
  auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
  return {std::move(bridge.engine), std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor))};
}

// Everything queued on the audio side.
inline std::vector<weftline_bridge::EngineEvent> drain(weftline_bridge::EngineEnd& engine) {
  // pop() removes what it returns, so a second drain() gives only events queued since the first.
  std::vector<weftline_bridge::EngineEvent> out;
  weftline_bridge::EngineEvent event;
  while (engine.pop(event)) out.push_back(event);
  return out;
}

}  // namespace editor_fixture
