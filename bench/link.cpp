// Audio-side cost of the UI-engine link and telemetry: queue drain, resync, block telemetry.
#include "weftline_bridge/link.hpp"

#include <benchmark/benchmark.h>

#include <vector>

#include "weftline_clap/link.hpp"

namespace {

constexpr uint32_t ROWS = 117;

// Does almost nothing itself, so the timings show the link and the telemetry rather than a
// synthesizer. The values given to set_param are kept observable so that the compiler cannot drop
// the work behind them.
class NullEngine final : public weftline_bridge::Engine {
 public:
  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t index, float value) noexcept override {
    benchmark::DoNotOptimize(index);
    benchmark::DoNotOptimize(value);
  }
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    sink.report(0, 0.5f, 0.4f);
    sink.report(1, 0.2f, 0.2f);
  }
  void set_tempo(double) noexcept override {}
};

// Returning true tells the caller that the event was taken, so a host queue that refuses events is
// not measured.
bool accept(const clap_output_events_t*, const clap_event_header_t* header) {
  benchmark::DoNotOptimize(header);
  return true;
}

std::vector<weftline_model::ParamSpec> table() {
  std::vector<weftline_model::ParamSpec> t;
  // Ids run from 1 to 117 while rows run from 0 to 116, so the two are not interchangeable.
  for (uint32_t r = 0; r < ROWS; ++r)
    t.push_back(weftline_model::ParamSpec::continuous("P", 0.0f, 1.0f, 0.5f).id(r + 1));
  return t;
}

// Drains `events` queued parameter values (the full queue forces the resync path instead).
void BM_UiToHost(benchmark::State& state) {
  const auto specs = table();
  auto [ui, end] = weftline_bridge::bridge_with_frame(std::vector<float>(ROWS, 0.5f),
                                                      weftline_bridge::LINK_CAPACITY, 0);
  weftline_clap::Link link(std::move(end));
  NullEngine engine;
  const clap_output_events_t out{nullptr, &accept};
  const auto events = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // Pausing costs about a microsecond itself, so the empty drain runs unpaused.
    if (events > 0) {
      state.PauseTiming();
      // The modulo keeps rows in range and makes large batches repeat them: 1024 events go round
      // all 117 rows eight times, then touch rows 0 to 87 once more.
      for (uint32_t i = 0; i < events; ++i) ui.send(weftline_bridge::ParamValue{i % ROWS, 0.25f});
      state.ResumeTiming();
    }
    link.deliver_editor_changes(specs, &out, &engine);
  }
  // With no events this counts zero items, so read the empty drain from its time per iteration.
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_UiToHost)->Arg(0)->Arg(16)->Arg(1024)->Arg(1100);

void BM_WriteBlock(benchmark::State& state) {
  auto t = weftline_bridge::telemetry_with_frame(0);
  NullEngine engine;
  const auto frames = static_cast<std::size_t>(state.range(0));
  std::vector<float> left(frames, 0.3f), right(frames, -0.2f);
  const std::vector<std::span<float>> channels{left, right};
  for (auto _ : state) t.tap.write_block(engine, channels, 2);
  // Counting frames rather than blocks makes the sizes comparable: a fixed cost per block shows as
  // a lower rate at 64 than at 4096.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_WriteBlock)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
