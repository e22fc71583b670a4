// The editor view end to end on the real faceplate at scale 2: one knob drag step from raw input
// to painted pixels (recognizer, binding, model, link, damage, tooltip, render), opening a large
// menu over the faceplate and opening the modulation-matrix panel with its button (open and the
// frame that shows it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "weftline/list.hpp"
#include "weftline/view.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/matrix_panel.hpp"
#include "zorbel/snapshot.hpp"

namespace {

using weftline_core::RawEvent;

// A view over a fresh state, its first frame painted.
struct Editor {
  weftline::SharedCell<weftline::EditorState> cell{zorbel::headless_state()};
  std::unique_ptr<weftline::EditorView> view;
  weftline_core::Pixmap frame;

  explicit Editor(float scale) {
    auto state = cell.write();
    view = std::make_unique<weftline::EditorView>(
        cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(zorbel::FACEPLATE,
                                                        weftline_core::FACEPLATE_FILL));
    view->set_scale(scale);
    frame = weftline_core::Pixmap(view->frame_size().first, view->frame_size().second);
    view->render(*state, frame);
  }
  ~Editor() {
    view.reset();  // before the state it reads from
  }
};

// The "reso" knob dragged up and down by a unit per step; every step changes the value, its
// tooltip text and their pixels.
void view_knob_drag_step(benchmark::State& bench) {
  Editor editor(2.0f);
  auto state = editor.cell.write();
  const auto& r = zorbel::CONTROLS[zorbel::control_named("knob.reso").value().value].rect;
  const float x = r.x + r.w / 2;
  const float y = r.y + r.h / 2;
  double now = 0.0;
  editor.view->handle(*state, RawEvent::press(now, x, y));
  editor.view->handle(*state, RawEvent::move(now += 1, x, y - 20));
  editor.view->render(*state, editor.frame);
  float dy = 1.0f;
  for (auto _ : bench) {
    dy = -dy;
    editor.view->handle(*state, RawEvent::move(now += 1, x, y - 20 + dy));
    benchmark::DoNotOptimize(editor.view->render(*state, editor.frame));
  }
  editor.view->handle(*state, RawEvent::release(now + 1, x, y));
}
BENCHMARK(view_knob_drag_step)->Unit(benchmark::kMicrosecond);

// A 400-unit-high list of 1000 entries opened in the middle of the faceplate and shown.
void view_open_large_list(benchmark::State& bench) {
  Editor editor(2.0f);
  auto state = editor.cell.write();
  std::vector<std::string> items;
  for (int i = 0; i < 1000; ++i) items.push_back("Preset number " + std::to_string(i));
  double now = 0.0;
  for (auto _ : bench) {
    editor.view->open_panel(
        *state, std::make_unique<weftline::List>(
                    weftline_core::Rect{320, 24, 200, 400}, items,
                    [](std::size_t, weftline::EditorState&) { return weftline::Reply::close(); }));
    benchmark::DoNotOptimize(editor.view->render(*state, editor.frame));
    bench.PauseTiming();
    editor.view->handle(*state, RawEvent::key_named(now += 1, "Escape", true));
    editor.view->render(*state, editor.frame);
    bench.ResumeTiming();
  }
}
BENCHMARK(view_open_large_list)->Unit(benchmark::kMillisecond);

// A click on the matrix button (press, release: the binding's request, the product's panel
// factory, the table reading its eight slots) and the frame that shows the panel; Escape closes
// it again untimed.
void view_open_matrix_panel(benchmark::State& bench) {
  Editor editor(2.0f);
  auto state = editor.cell.write();
  const auto& r = zorbel::CONTROLS[zorbel::MATRIX_BUTTON.value].rect;
  const float x = r.x + r.w / 2;
  const float y = r.y + r.h / 2;
  double now = 0.0;
  for (auto _ : bench) {
    now += 1000.0;  // far apart: never a double click
    editor.view->handle(*state, RawEvent::press(now, x, y));
    editor.view->handle(*state, RawEvent::release(now + 50.0, x, y));
    benchmark::DoNotOptimize(editor.view->render(*state, editor.frame));
    bench.PauseTiming();
    if (editor.view->panel_count() != 1) {
      bench.SkipWithError("the matrix button opened no panel");
      break;
    }
    editor.view->handle(*state, RawEvent::key_named(now + 100.0, "Escape", true));
    editor.view->render(*state, editor.frame);
    bench.ResumeTiming();
  }
}
BENCHMARK(view_open_matrix_panel)->Unit(benchmark::kMillisecond);

}  // namespace
