// Editor-side cost of one drag step before anything is drawn: a pointer move through the gesture
// recognizer, the control's binding and the model, and the engine flush onto the link. A plain
// knob, and a cutoff fader with Fix on (two parameters and the coupling per step).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "weftline_bridge/link.hpp"
#include "weftline_core/gesture.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace {

using weftline_core::RawEvent;

struct Drag {
  std::unique_ptr<weftline_bridge::EngineEnd> end;
  std::unique_ptr<weftline::EditorState> state;
  weftline_core::GestureRecognizer recognizer;
  std::vector<weftline_core::ControlInput> out;
  double now = 0.0;

  Drag() {
    std::vector<float> defaults;
    for (const auto& spec : zorbel::PARAMS) defaults.push_back(spec.default_value);
    auto bridge = weftline_bridge::bridge_with_frame(defaults, 1024, 0);
    end = std::make_unique<weftline_bridge::EngineEnd>(std::move(bridge.engine));
    state = std::make_unique<weftline::EditorState>(
        zorbel::state(std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor))));
    recognizer.set_shown_pages(zorbel::LAYOUT, state->pages());
  }
  void feed(const RawEvent& raw) {
    out.clear();
    recognizer.handle(zorbel::LAYOUT, raw, out);
    for (const auto& input : out) state->handle_control(input.control, input.event);
    weftline_bridge::EngineEvent event;
    while (end->pop(event)) {
    }
  }
};

// Moves up and down by one unit around the press, so the value keeps changing.
void drag_steps(benchmark::State& bench, Drag& drag, uint16_t control) {
  const auto& r = zorbel::CONTROLS[control].rect;
  const float x = r.x + r.w / 2;
  const float y = r.y + r.h / 2;
  drag.feed(RawEvent::press(0, x, y));
  drag.feed(RawEvent::move(1, x, y - 10));
  float dy = 1.0f;
  for (auto _ : bench) {
    dy = -dy;
    drag.feed(RawEvent::move(drag.now += 1.0, x, y - 10 + dy));
  }
  drag.feed(RawEvent::release(drag.now + 1, x, y));
}

void BM_KnobDragStep(benchmark::State& bench) {
  Drag drag;
  drag_steps(bench, drag, 23);  // knob.fine
}
BENCHMARK(BM_KnobDragStep);

void BM_CoupledFaderDragStep(benchmark::State& bench) {
  Drag drag;
  drag.state->handle_host(weftline_model::HostValue{zorbel::row::FIX, 1.0f});
  drag.state->handle_host(weftline_model::HostValue{zorbel::row::HIGH_PASS, 3.0f});
  drag.state->handle_host(weftline_model::HostValue{zorbel::row::LOW_PASS, 6.0f});
  drag_steps(bench, drag, 5);  // fader.high_pass
}
BENCHMARK(BM_CoupledFaderDragStep);

}  // namespace
