// The synthesizer's editor state on a real link, driven through the gesture recognizer with
// scripted raw input, as the editor view will drive it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "weftline_bridge/link.hpp"
#include "weftline_core/gesture.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace faceplate_fixture {

using weftline_core::ControlId;
using weftline_core::Modifiers;
using weftline_core::RawEvent;

inline std::unique_ptr<weftline_bridge::LinkEditorEnd> ui_link(
    std::optional<weftline_bridge::EngineEnd>& engine) {
  std::vector<float> defaults;
  for (const auto& spec : zorbel::PARAMS) defaults.push_back(spec.default_value);
  auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
  engine.emplace(std::move(bridge.engine));
  return std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor));
}

class FaceplateTest : public ::testing::Test {
 protected:
  FaceplateTest() : state(zorbel::state(ui_link(engine))) {
    recognizer.set_shown_pages(zorbel::LAYOUT, state.pages());
  }

  // One raw event through the recognizer and the bindings; tab requests show their page, every
  // other request is kept for the test.
  void feed(const RawEvent& raw) {
    std::vector<weftline_core::ControlInput> out;
    recognizer.handle(zorbel::LAYOUT, raw, out);
    for (const auto& input : out) state.handle_control(input.control, input.event);
    for (const auto& request : state.take_requests()) {
      if (const auto* tab = std::get_if<weftline_model::ShowTab>(&request)) {
        state.show_tab(ControlId{tab->control});
        recognizer.set_shown_pages(zorbel::LAYOUT, state.pages());
      } else {
        requests.push_back(request);
      }
    }
  }
  static weftline_core::Rect rect(uint16_t control) { return zorbel::CONTROLS[control].rect; }
  static float cx(uint16_t control) { return rect(control).x + rect(control).w / 2; }
  static float cy(uint16_t control) { return rect(control).y + rect(control).h / 2; }

  void click(uint16_t control, Modifiers m = {}) { click_at(cx(control), cy(control), m); }
  void click_at(float x, float y, Modifiers m = {}) {
    now += 1000;  // never a double click by accident
    feed(RawEvent::press(now, x, y, 0, m));
    feed(RawEvent::release(now + 10, x, y, 0, m));
  }
  // Presses the control's centre and moves the pointer up by `up` units in `steps` moves.
  void drag(uint16_t control, float up, int steps = 20, Modifiers m = {}) {
    now += 1000;
    const float x = cx(control);
    const float y = cy(control);
    feed(RawEvent::press(now, x, y, 0, m));
    for (int i = 1; i <= steps; ++i) feed(RawEvent::move(now + i, x, y - up * i / steps, m));
    feed(RawEvent::release(now + steps + 1, x, y - up, 0, m));
  }
  void host(uint32_t param, float value) {
    state.handle_host(weftline_model::HostValue{param, value});
  }
  float value(uint32_t param) const { return state.model().value(param); }

  std::optional<weftline_bridge::EngineEnd> engine;  // the audio end, for a look at the queue
  weftline::EditorState state;
  weftline_core::GestureRecognizer recognizer;
  std::vector<weftline_model::Request> requests;
  double now = 0.0;
};

}  // namespace faceplate_fixture
