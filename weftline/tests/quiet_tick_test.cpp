// An idle view's tick stops after its checks. Two views over the same script, one of them made to
// poll everything at every tick, must paint exactly the same frames: whatever arrives while the
// first one is quiet (host values, telemetry, file-dialog outcomes, a state written between ticks,
// the dwell, the flash running out, a meter still falling) must wake it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "live_fixture.hpp"
#include "preset_fixture.hpp"
#include "weftline/view.hpp"

namespace quiet_tick_test {
namespace {

using weftline_core::PixelRect;
using weftline_core::RawEvent;
using weftline_presets::Failed;

constexpr double TICK_MS = 16.0;
const weftline_core::Raster NO_PICTURE{};

// One editor view with the audio end of its link, as the plug-in holds them.
struct Rig {
  std::unique_ptr<weftline_bridge::EngineEnd> engine;
  std::optional<weftline::SharedCell<weftline::EditorState>> cell;
  std::unique_ptr<weftline::EditorView> view;
  std::shared_ptr<preset_fixture::ScriptedIo> io = std::make_shared<preset_fixture::ScriptedIo>();
  live_fixture::MeterEngine meters;
  weftline_core::Pixmap frame;

  Rig() {
    auto linked = editor_fixture::link();
    engine = std::make_unique<weftline_bridge::EngineEnd>(std::move(linked.engine));
    cell.emplace(weftline::EditorState(editor_fixture::LAYOUT, editor_fixture::SPECS,
                                       editor_fixture::bindings(), std::move(linked.ui)));
    auto state = cell->write();
    state->set_preset_io(io);
    view = std::make_unique<weftline::EditorView>(
        *cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(NO_PICTURE, weftline_core::FACEPLATE_FILL));
    const auto [w, h] = view->frame_size();
    frame = weftline_core::Pixmap(w, h);
    view->render(*state, frame);
  }

  // A tick and the frame it leads to, under one write as the window's timer and draw would see
  // them. `poll_all`: another write first, which makes the view poll everything.
  std::vector<PixelRect> tick(double now, bool poll_all) {
    if (poll_all) auto other = cell->write();
    auto state = cell->write();
    view->tick(*state, now);
    const auto painted = view->render(*state, frame);
    return {painted.begin(), painted.end()};
  }
  void block(float peak) {
    const live_fixture::Output out(2, 256, engine->telemetry().frames_written(),
                                   [&](std::size_t, uint32_t) { return peak; });
    engine->telemetry().write_block(meters, out.channels(), out.count());
  }
};

TEST(QuietTickTest, AQuietViewPaintsWhatAViewPollingEverythingPaints) {
  Rig quiet, polling;
  const weftline_core::Rect& knob = editor_fixture::CONTROLS[0].rect;  // Level
  const float knob_x = knob.x + knob.w / 2, knob_y = knob.y + knob.h / 2;
  weftline::Theme dark;
  dark.colours[0] = {0, 0, 0, 255};
  struct Step {
    int tick;
    std::function<void(Rig&)> act;
  };
  // Each arrival falls into a quiet stretch: a falling meter keeps every tick busy, so the peak
  // comes last.
  const std::vector<Step> script = {
      {20, [](Rig& r) { r.engine->publish_host(0, 0.25f); }},  // Level, automated
      {40, [](Rig& r) { r.io->events.push_back(Failed{"Couldn't import: no"}); }},
      {150,  // the flash has gone; the pointer comes to rest on the knob
       [&](Rig& r) {
         r.view->handle(*r.cell->write(), RawEvent::move(150 * TICK_MS, knob_x, knob_y));
       }},
      {220, [&](Rig& r) { r.cell->write()->set_theme(dark); }},            // under the tooltip
      {240, [](Rig& r) { r.cell->write()->session().name = "Renamed"; }},  // the program field
      {260, [](Rig& r) { r.block(0.0f); }},                                // silence starts
      {280, [](Rig& r) { r.engine->publish_host(3, 0.75f); }},             // Gain, behind "both"
      {300, [](Rig& r) { r.block(0.5f); }},  // the meter holds, then falls for about 3 s
  };
  for (int t = 1; t <= 600; ++t) {
    for (const Step& step : script) {
      if (step.tick != t) continue;
      step.act(quiet);
      step.act(polling);
    }
    const double now = t * TICK_MS;
    ASSERT_EQ(quiet.tick(now, false), polling.tick(now, true)) << "painted at tick " << t;
    ASSERT_TRUE(std::ranges::equal(quiet.frame.pixels(), polling.frame.pixels()))
        << "frames differ at tick " << t;
    ASSERT_EQ(quiet.cell->read()->session().flash, polling.cell->read()->session().flash)
        << "flash at tick " << t;
    ASSERT_EQ(quiet.view->tip(), polling.view->tip()) << "tooltip at tick " << t;
  }
  EXPECT_GT(quiet.view->quiet_ticks(), 100u) << "the quiet path was taken";
  EXPECT_EQ(polling.view->quiet_ticks(), 0u);
  EXPECT_TRUE(quiet.view->tip()) << "the dwell fired";
  EXPECT_EQ(quiet.cell->read()->session().flash, std::nullopt) << "the flash ran out";
}

}  // namespace
}  // namespace quiet_tick_test
