// A small faceplate with working bindings for driving an editor view with scripted raw input: two
// knobs, a toggle, a button that opens a panel, a meter and two tabs of an "fx" page group.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "editor_fixture.hpp"
#include "weftline/view.hpp"
#include "weftline_model/command_binding.hpp"
#include "weftline_model/param_binding.hpp"

namespace view_fixture {

using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::PixelRect;
using weftline_core::RawEvent;
using weftline_core::Rect;
using Tag = weftline_core::ControlKind::Tag;

inline constexpr ControlId KNOB{0};       // Gain
inline constexpr ControlId EDGE_KNOB{1};  // Level, in the bottom-right corner
inline constexpr ControlId TOGGLE{2};     // Power
inline constexpr ControlId BUTTON{3};     // opens the test panel; shows Power
inline constexpr ControlId METER{4};
inline constexpr ControlId TAB_0{5};
inline constexpr ControlId TAB_1{6};
inline constexpr ControlId MODE{7};  // a dropdown over Mode

inline const std::array<weftline_core::Raster, 3> FX_PAGES{};
inline const std::array<weftline_core::PageGroup, 1> GROUPS = {
    weftline_core::PageGroup{"fx", FX_PAGES, {400, 270, 260, 130}},
};
inline const std::array<Control, 8> CONTROLS = {
    Control{{10, 10, 30, 30}, "level", nullptr, ControlKind::of(Tag::Knob), KNOB, {}},
    Control{{806, 412, 30, 30}, "gain", nullptr, ControlKind::of(Tag::Knob), EDGE_KNOB, {}},
    Control{{100, 10, 17, 35}, "power", nullptr, ControlKind::of(Tag::Toggle), TOGGLE, {}},
    Control{{140, 10, 40, 20}, "open", nullptr, ControlKind::of(Tag::Button), BUTTON, {}},
    Control{{810, 200, 16, 130}, "level", nullptr, ControlKind::of(Tag::Meter), METER, {}},
    Control{{400, 271, 82, 14}, "fx_0", nullptr, ControlKind::tab(0, "fx"), TAB_0, {}},
    Control{{490, 271, 82, 14}, "fx_1", nullptr, ControlKind::tab(1, "fx"), TAB_1, {}},
    Control{{200, 300, 90, 18}, "mode", nullptr, ControlKind::of(Tag::Dropdown), MODE, {}},
};
inline const weftline_core::Layout LAYOUT{CONTROLS, GROUPS, 842, 448};
inline const weftline_core::Raster NO_PICTURE{};

// A dropdown's binding as far as drawing goes: the choice as a position among the labels.
class ChoiceBinding final : public weftline_model::Binding {
 public:
  explicit ChoiceBinding(uint32_t param) : params_{param} {}
  std::span<const uint32_t> params() const override { return params_; }
  weftline_core::ControlState display(const weftline_model::Model& model) const override {
    const weftline_model::ParamSpec& spec = model.specs()[params_[0]];
    weftline_core::ControlState s;
    s.value = spec.normalize(model.value(params_[0]));
    s.steps = static_cast<uint16_t>(spec.labels().size());
    return s;
  }
  weftline_model::Status attach(const Control&, std::span<const weftline_model::ParamSpec>,
                                const weftline_core::Layout&) override {
    return {};
  }

 private:
  std::array<uint32_t, 1> params_;
};

inline std::vector<std::unique_ptr<weftline_model::Binding>> bindings() {
  std::vector<std::unique_ptr<weftline_model::Binding>> b;
  b.push_back(std::make_unique<weftline_model::ParamKnob>(3));
  b.push_back(std::make_unique<weftline_model::ParamKnob>(0));
  b.push_back(std::make_unique<weftline_model::ParamToggle>(1));
  b.push_back(std::make_unique<weftline_model::PanelButton>(nullptr, std::vector<uint32_t>{1}));
  b.push_back(std::make_unique<weftline_model::Unbound>());
  b.push_back(std::make_unique<weftline_model::TabButton>());
  b.push_back(std::make_unique<weftline_model::TabButton>());
  b.push_back(std::make_unique<ChoiceBinding>(2));
  return b;
}

// A plain panel that records its input and answers with a scripted reply.
class TestPanel final : public weftline::Panel {
 public:
  explicit TestPanel(Rect rect = {200, 100, 200, 120}) : rect_(rect) {}
  Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override {
    auto cr = pixmap.context();
    weftline_core::set_transform(cr.get(), transform);
    cairo_rectangle(cr.get(), rect_.x, rect_.y, rect_.w, rect_.h);
    weftline_core::set_colour(cr.get(),
                              weftline::theme::current()[weftline::ThemeColour::Background]);
    cairo_fill(cr.get());
  }
  weftline_core::CursorShape cursor(float, float) const override {
    return weftline_core::CursorShape::Text;
  }
  weftline::Reply input(const RawEvent& event, weftline::EditorState&) override {
    inputs.push_back(event.kind);
    return next ? std::move(*std::exchange(next, std::nullopt)) : weftline::Reply::nothing();
  }
  std::optional<Rect> opaque() const override { return weftline::framed_opaque(rect_); }
  bool takes_text() const override { return text; }

  bool text = true;  // whether it takes typed text
  std::vector<weftline_core::RawKind> inputs;
  std::optional<weftline::Reply> next;  // the reply to the next input

 private:
  Rect rect_;
};

// The state in a shared cell, as the plug-in keeps it, and a view on it at a scale.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { build(1.0f); }

  void build(float scale) {
    view.reset();
    auto linked = editor_fixture::link();
    engine = std::make_unique<weftline_bridge::EngineEnd>(std::move(linked.engine));
    cell.emplace(
        weftline::EditorState(LAYOUT, editor_fixture::SPECS, bindings(), std::move(linked.ui)));
    {
      auto state = cell->write();
      state->set_panel(BUTTON, [this](const weftline::SharedCell<weftline::EditorState>&) {
        auto panel = std::make_unique<TestPanel>();
        opened = panel.get();
        return panel;
      });
      view = std::make_unique<weftline::EditorView>(*cell, *state,
                                                    std::make_unique<weftline_core::EmbeddedRaster>(
                                                        NO_PICTURE, weftline_core::FACEPLATE_FILL));
    }
    view->set_scale(scale);
    const auto [w, h] = view->frame_size();
    frame = weftline_core::Pixmap(w, h);
    render();  // the first frame paints everything
  }

  // Between view calls only: the view takes the state for the length of each call.
  weftline::EditorState& state() { return *cell->write(); }
  std::vector<PixelRect> render() {
    auto s = cell->write();
    const auto painted = view->render(*s, frame);
    return {painted.begin(), painted.end()};
  }
  void input(const RawEvent& event) {
    auto s = cell->write();
    view->handle(*s, event);
  }
  void tick(double now) {
    auto s = cell->write();
    view->tick(*s, now);
  }
  PixelRect pixels(const Rect& r) const { return r.to_physical(view->scale()); }
  PixelRect pixels(ControlId c) const { return pixels(CONTROLS[c.value].rect); }
  static std::pair<float, float> centre(ControlId c) {
    const Rect& r = CONTROLS[c.value].rect;
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void click(ControlId c, double t) {
    const auto [x, y] = centre(c);
    input(RawEvent::press(t, x, y));
    input(RawEvent::release(t + 1, x, y));
  }

  std::unique_ptr<weftline_bridge::EngineEnd> engine;
  std::optional<weftline::SharedCell<weftline::EditorState>> cell;
  std::unique_ptr<weftline::EditorView> view;
  weftline_core::Pixmap frame;
  TestPanel* opened = nullptr;  // the last panel the button built
};

}  // namespace view_fixture
