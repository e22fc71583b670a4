// The synthesizer's live displays: styles and meter sources of a new editor state, fed through
// the link as the plug-in feeds it.
#include <gtest/gtest.h>

#include <vector>

#include "weftline_bridge/link.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace zorbel {
namespace {

// Tests the live meters and display styles of an editor state joined to an engine end by a link.
// Instance builds both ends from the parameter defaults, so a test can write an audio block on one
// side and read its levels on the other. The block has to be written before update_live, which
// brings the levels into the meter readings. The style test needs no audio and reads the state as
// built.
struct Instance {
  std::unique_ptr<weftline_bridge::EngineEnd> engine_end;
  std::unique_ptr<weftline::EditorState> editor;

  Instance() {
    std::vector<float> defaults;
    for (const auto& spec : PARAMS) defaults.push_back(spec.default_value);
    auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
    engine_end = std::make_unique<weftline_bridge::EngineEnd>(std::move(bridge.engine));
    editor = std::make_unique<weftline::EditorState>(
        state(std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor))));
  }
};

// Effect input on meter slot 0, louder output on the main channels.
class Reporting final : public weftline_bridge::Engine {
 public:
  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t, float) noexcept override {}
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  // Slot 0 is the one the effect meter's source names. A level of 0.1 reads 20 * log10(0.1) = -20
  // dB, while full-scale output reads 0, so swapped sources would show.
  void meters(weftline_bridge::MeterSink& sink) noexcept override { sink.report(0, 0.1f, 0.1f); }
  void set_tempo(double) noexcept override {}
};

TEST(FaceplateLive, FxInMeterShowsTheEffectInputAndLevelTheOutput) {
  Instance instance;
  const weftline::Live& live = instance.editor->live();
  // Another count stops the test here, before the lookups below dereference what meter returns.
  ASSERT_EQ(live.meters.size(), 2u);
  EXPECT_EQ(live.meter(LEVEL_METER)->source, weftline::MeterSource::output());
  EXPECT_EQ(live.meter(FX_IN_METER)->source, weftline::MeterSource::engine(0));

  std::vector<float> left(256, 1.0f), right(256, -1.0f);
  const std::span<float> channels[] = {left, right};
  Reporting engine;
  instance.engine_end->telemetry().write_block(engine, channels, 2);
  // The reference taken above looks into the editor's own state, so it shows the new readings
  // after this call.
  instance.editor->update_live(0.0);
  EXPECT_EQ(live.meter(LEVEL_METER)->reading.level[0], 0.0f);
  EXPECT_EQ(live.meter(FX_IN_METER)->reading.level[0], -20.0f);
}

TEST(FaceplateLive, DisplayStyles) {
  Instance instance;
  const weftline::Live& live = instance.editor->live();
  const weftline_core::ScopeStyle& scope = live.scope_style;
  // Has to hold before the line's colour and width are read through the optional.
  ASSERT_TRUE(scope.zero_line.has_value());
  EXPECT_EQ(scope.zero_line->colour, weftline_core::rgb8(220, 220, 220, 191.0f / 255.0f));
  EXPECT_EQ(scope.zero_line->width, 0.6f);
  EXPECT_EQ(scope.trace, weftline_core::rgb8(143, 20, 26));
  EXPECT_EQ(scope.poll_interval_ms, 50.0);
  EXPECT_EQ(scope.range, 1.4f);
  EXPECT_EQ(scope.trigger_level, 0.01f);
  EXPECT_EQ(scope.trace_width, 1.0f);
  // The reference is a default style with just the gap changed, so new framework defaults keep
  // this test passing, while overriding the segments or the third zone's colour fails it.
  weftline_core::MeterStyle meter;
  meter.gap = 0.8f;
  EXPECT_EQ(live.meter_style.gap, meter.gap);
  EXPECT_EQ(live.meter_style.segments, meter.segments) << "otherwise the framework's style";
  EXPECT_EQ(live.meter_style.zones[2].colour, meter.zones[2].colour);
}

}  // namespace
}  // namespace zorbel
