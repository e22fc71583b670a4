// The presenter: a whole frame at zoom 2 (1684 x 896) and a knob-sized damage (64 x 64 window
// pixels), into memory alone and through the X server (shared memory and plain put-image; needs
// DISPLAY, e.g. Xvfb), each frame timed until the server has it.
#include "weftline_host_native/present.hpp"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <thread>

#include "weftline_host_native/x11_surface.hpp"

namespace {

using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_host_native::Presenter;

constexpr int32_t W = 1684, H = 896;
constexpr PixelRect KNOB{400, 300, 64, 64};

struct MemorySurface final : weftline_host_native::Surface {
  std::vector<uint32_t> words;
  weftline_host_native::Status resize(uint32_t w, uint32_t h) override {
    words.assign(std::size_t(w) * h, 0);
    return {};
  }
  weftline_host_native::Result<Buffer> buffer() override { return Buffer{words, true}; }
  weftline_host_native::Status present(std::span<const PixelRect>) override { return {}; }
};

Pixmap frame() {
  Pixmap p(W, H);
  for (auto& px : p.pixels()) px = 0xff203040u;
  return p;
}

// `settle` waits until the frame has arrived where it goes.
template <class Settle>
void run(benchmark::State& state, Presenter& presenter, bool whole, Settle settle) {
  if (weftline_host_native::Status sized = presenter.resize(W, H); !sized) {
    state.SkipWithError(sized.error().c_str());
    return;
  }
  const Pixmap pixmap = frame();
  const PixelRect rects[] = {KNOB};
  for (auto _ : state) {
    auto result = presenter.present(pixmap, rects, whole, false);
    benchmark::DoNotOptimize(result);
    settle();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PresentMemory(benchmark::State& state) {
  Presenter presenter(std::make_unique<MemorySurface>());
  run(state, presenter, state.range(0) != 0, [] {});
}
BENCHMARK(BM_PresentMemory)->ArgName("whole")->Arg(1)->Arg(0);

void BM_PresentX11(benchmark::State& state) {
  const bool shared = state.range(1) != 0;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // Xvfb can refuse a handshake for a moment after the previous case's connection closed.
  for (int attempt = 0; attempt < 10 && xcb_connection_has_error(c); ++attempt) {
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    c = xcb_connect(nullptr, nullptr);
  }
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    state.SkipWithError("no X display (DISPLAY)");
    return;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, W, H, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c, window);
  {
    auto surface = weftline_host_native::make_x11_surface(c, window, shared);
    if (!surface) {
      state.SkipWithError(surface.error().c_str());
    } else {
      Presenter presenter(std::move(*surface));
      // Each frame counts once the server has it in the window (a round trip after the copy).
      run(state, presenter, state.range(0) != 0,
          [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); });
    }
  }
  xcb_destroy_window(c, window);
  xcb_disconnect(c);
}
BENCHMARK(BM_PresentX11)
    ->ArgNames({"whole", "shm"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseRealTime();

}  // namespace
