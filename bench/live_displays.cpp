// Editor-side cost of the live displays at their poll rate: one live update with fresh telemetry,
// the meter and scope widgets' updates and their repaints, and an idle tick with nothing new.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "weftline/live_widgets.hpp"
#include "weftline_bridge/link.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace {

constexpr weftline_core::ControlId SCOPE_CONTROL{69};
// 50 ms of audio at 48 kHz: what arrives between two scope polls.
constexpr std::size_t FRAMES_PER_POLL = 2400;
constexpr double POLL_MS = 50.0;

class EffectInput final : public weftline_bridge::Engine {
 public:
  float level = 0.5f;
  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t, float) noexcept override {}
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    sink.report(0, level, level * 0.8f);
  }
  void set_tempo(double) noexcept override {}
};

// The synthesizer's editor state with the audio end of its link, its meter and scope widgets and
// a frame to paint into.
struct Displays {
  std::unique_ptr<weftline_bridge::EngineEnd> end;
  std::unique_ptr<weftline::EditorState> state;
  weftline::LiveMeter level;
  weftline::LiveMeter fx_in;
  weftline::LiveScope scope;
  weftline_core::Pixmap frame;
  weftline_core::Transform transform;
  EffectInput engine;
  std::vector<float> left, right;
  double now_ms = 0.0;
  double phase = 0.0;
  uint64_t block = 0;

  explicit Displays(float scale)
      : level(zorbel::LEVEL_METER, zorbel::meter_style()),
        fx_in(zorbel::FX_IN_METER, zorbel::meter_style()),
        scope(zorbel::scope_style()),
        frame(static_cast<int32_t>(zorbel::FACEPLATE_WIDTH * scale),
              static_cast<int32_t>(zorbel::FACEPLATE_HEIGHT * scale)),
        transform(weftline_core::Transform::scale(scale)),
        left(FRAMES_PER_POLL),
        right(FRAMES_PER_POLL) {
    std::vector<float> defaults;
    for (const auto& spec : zorbel::PARAMS) defaults.push_back(spec.default_value);
    auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
    end = std::make_unique<weftline_bridge::EngineEnd>(std::move(bridge.engine));
    state = std::make_unique<weftline::EditorState>(
        zorbel::state(std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor))));
  }

  // A note whose pitch does not divide the block and whose level changes every block, so every
  // poll brings a new scope window and new meter readings: the most a tick ever does.
  void write_audio() {
    const float gain = (block++ % 2) ? 0.9f : 0.4f;
    for (std::size_t i = 0; i < FRAMES_PER_POLL; ++i) {
      const float s = gain * static_cast<float>(std::sin(phase));
      left[i] = s;
      right[i] = 0.7f * s;
      phase += 2.0 * std::numbers::pi * 261.63 / 48000.0;
    }
    engine.level = gain * 0.5f;
    const std::span<float> channels[] = {left, right};
    end->telemetry().write_block(engine, channels, 2);
  }

  void paint(weftline::EditorWidget& widget, weftline_core::ControlId id) {
    widget.draw(frame, zorbel::LAYOUT.controls[id.value].rect, transform, {});
  }

  // One view tick's live work; returns how many controls were repainted.
  int tick() {
    now_ms += POLL_MS;
    state->update_live(now_ms);
    int painted = 0;
    if (level.update(*state)) paint(level, zorbel::LEVEL_METER), ++painted;
    if (fx_in.update(*state)) paint(fx_in, zorbel::FX_IN_METER), ++painted;
    if (scope.update(*state)) paint(scope, SCOPE_CONTROL), ++painted;
    return painted;
  }
};

void BM_LiveTickWithNewAudio(benchmark::State& bench) {
  Displays d(static_cast<float>(bench.range(0)) / 2.0f);
  int painted = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    d.write_audio();  // the audio thread's part
    bench.ResumeTiming();
    painted += d.tick();
  }
  bench.counters["repaints/tick"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveTickWithNewAudio)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("scale_x2")
    ->Unit(benchmark::kMicrosecond);

void BM_LiveTickIdle(benchmark::State& bench) {
  Displays d(1.0f);
  d.write_audio();
  // Long enough for the meters to fall silent: from then on a tick finds nothing to repaint.
  for (int i = 0; i < 200; ++i) d.tick();
  int painted = 0;
  for (auto _ : bench) painted += d.tick();
  bench.counters["repaints/tick"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveTickIdle)->Unit(benchmark::kMicrosecond);

void BM_ScopeDraw(benchmark::State& bench) {
  Displays d(static_cast<float>(bench.range(0)) / 2.0f);
  d.write_audio();
  d.tick();
  for (auto _ : bench) d.paint(d.scope, SCOPE_CONTROL);
}
BENCHMARK(BM_ScopeDraw)->Arg(2)->Arg(4)->ArgName("scale_x2")->Unit(benchmark::kMicrosecond);

void BM_MeterDraw(benchmark::State& bench) {
  Displays d(static_cast<float>(bench.range(0)) / 2.0f);
  d.write_audio();
  d.tick();
  for (auto _ : bench) d.paint(d.level, zorbel::LEVEL_METER);
}
BENCHMARK(BM_MeterDraw)->Arg(2)->Arg(4)->ArgName("scale_x2")->Unit(benchmark::kMicrosecond);

}  // namespace
