// The preset browser over a large collection: opening it (lists built and the first frame drawn)
// and one search keystroke (the presets rebuilt and redrawn), over 1 000 user presets in 50
// folders plus the factory presets. Both must stay well under 20 ms.
#include <benchmark/benchmark.h>

#include "weftline/browser.hpp"
#include "weftline/editor.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_presets/memory_store.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/snapshot.hpp"

namespace {

constexpr int FOLDERS = 50;
constexpr int PER_FOLDER = 20;

weftline::EditorState collection() {
  weftline::EditorState state = zorbel::headless_state();
  auto store = std::make_unique<weftline_presets::MemoryStore>();
  const std::string text = "# weftline preset\nformat = 1\nname = x\np1 = 0.5\n";
  for (int f = 0; f < FOLDERS; ++f) {
    const std::string folder = "Folder " + std::to_string(f + 1);
    (void)store->add_folder(folder);
    for (int p = 0; p < PER_FOLDER; ++p) {
      (void)store->write(
          weftline_presets::PresetPath::of(folder, "Sound " + std::to_string(f * 100 + p)), text);
    }
  }
  state.set_presets(std::move(store), zorbel::FACTORY_PRESETS);
  return state;
}

void open_browser(benchmark::State& bench) {
  weftline::EditorState state = collection();
  const float scale = static_cast<float>(bench.range(0));
  weftline_core::Pixmap frame(static_cast<int32_t>(842 * scale), static_cast<int32_t>(448 * scale));
  const auto transform = weftline_core::Transform::scale(scale);
  for (auto _ : bench) {
    weftline::PanelPtr browser = weftline::PresetBrowser::open(state);
    browser->draw(frame, transform);
    benchmark::DoNotOptimize(frame.pixels().data());
  }
}
BENCHMARK(open_browser)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Typing the second letter of "so", which matches every user preset.
void search_keystroke(benchmark::State& bench) {
  weftline::EditorState state = collection();
  const float scale = static_cast<float>(bench.range(0));
  weftline_core::Pixmap frame(static_cast<int32_t>(842 * scale), static_cast<int32_t>(448 * scale));
  const auto transform = weftline_core::Transform::scale(scale);
  weftline::PanelPtr browser = weftline::PresetBrowser::open(state);
  browser->input(weftline_core::RawEvent::key_named(0, "s", true), state);
  for (auto _ : bench) {
    browser->input(weftline_core::RawEvent::key_named(0, "o", true), state);
    browser->draw(frame, transform);
    bench.PauseTiming();
    browser->input(weftline_core::RawEvent::key_named(0, "Backspace", true), state);
    bench.ResumeTiming();
  }
}
BENCHMARK(search_keystroke)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
