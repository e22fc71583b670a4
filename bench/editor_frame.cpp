// Editor drawing costs on the real faceplate: whole frames, one turned knob, an idle tick.
#include <benchmark/benchmark.h>

#include "weftline_core/assets.hpp"
#include "weftline_core/compositor.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/snapshot.hpp"

namespace {

// The synthesizer's compositor over a fresh editor state, everything decoded by a first frame.
struct Editor {
  weftline::EditorState state = zorbel::headless_state();
  weftline_core::SkinCache skins;
  weftline_core::Compositor compositor = zorbel::compositor_for(state, skins);
  weftline_core::EmbeddedRaster faceplate{zorbel::FACEPLATE, weftline_core::FACEPLATE_FILL};
  std::vector<weftline_core::ControlState> states = zorbel::control_states(state);
  weftline_core::Pixmap frame;

  explicit Editor(float scale) {
    compositor.set_scale(scale);
    const auto [w, h] = compositor.frame_size();
    frame = weftline_core::Pixmap(w, h);
    compositor.render(frame, faceplate, states);
  }
};

void full_frame(benchmark::State& state) {
  Editor editor(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    editor.compositor.damage_all();
    benchmark::DoNotOptimize(
        editor.compositor.render(editor.frame, editor.faceplate, editor.states));
  }
}
BENCHMARK(full_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The "reso" knob turning one step per frame at scale 2.
void knob_repaint(benchmark::State& state) {
  Editor editor(2.0f);
  const weftline_core::ControlId reso{24};
  float value = 0.0f;
  for (auto _ : state) {
    value = value > 0.99f ? 0.0f : value + 0.01f;
    editor.states[reso.value].value = value;
    editor.compositor.damage_control(reso);
    benchmark::DoNotOptimize(
        editor.compositor.render(editor.frame, editor.faceplate, editor.states));
  }
}
BENCHMARK(knob_repaint)->Unit(benchmark::kMicrosecond);

// Nothing changed: the compositor must find no damage and paint nothing.
void idle_tick(benchmark::State& state) {
  Editor editor(2.0f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        editor.compositor.render(editor.frame, editor.faceplate, editor.states));
  }
}
BENCHMARK(idle_tick)->Unit(benchmark::kMicrosecond);

}  // namespace
