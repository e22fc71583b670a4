// LiveMeter and LiveScope: they copy what the live update published, repaint only on change, and
// draw what the toolkit's Meter and Scope draw.
#include "weftline/live_widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "live_fixture.hpp"

namespace weftline {
namespace {

using live_fixture::FX_IN;
using live_fixture::LEVEL;
using weftline_core::MeterReading;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

constexpr uint32_t BACKDROP = weftline_core::pixel(30, 30, 30, 255);

Pixmap backdrop(int32_t w, int32_t h) {
  Pixmap p(w, h);
  for (uint32_t& px : p.pixels()) px = BACKDROP;
  p.mark_dirty();
  return p;
}

// Largest difference of any channel of any pixel.
uint32_t max_difference(const Pixmap& a, const Pixmap& b) {
  // Both pixmaps must have the same size, since b is read at a's indices. Channels are compared as
  // int because an unsigned difference would wrap below zero.
  uint32_t worst = 0;
  for (std::size_t i = 0; i < a.pixels().size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int x = (a.pixels()[i] >> shift) & 0xff;
      const int y = (b.pixels()[i] >> shift) & 0xff;
      worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(x - y)));
    }
  }
  return worst;
}

class LiveWidgetsTest : public ::testing::Test {
 protected:
  live_fixture::Editor editor;
  EditorState& state() { return *editor.state; }
};

TEST_F(LiveWidgetsTest, MeterRepaintsOnlyForNewReadings) {
  LiveMeter meter(LEVEL, state().live().meter_style);
  // The first update answers true although the entry's generation is still 0; later ones do so
  // only after a new generation.
  EXPECT_TRUE(meter.update(state())) << "a new widget copies the current reading";
  EXPECT_EQ(*meter.meter().reading(), MeterReading{});
  EXPECT_FALSE(meter.update(state()));

  editor.write_constant(2, 64, 0.5f, 0.5f);
  state().update_live(0);
  EXPECT_TRUE(meter.update(state()));
  EXPECT_EQ(*meter.meter().reading(), state().live().meter(LEVEL)->reading);
  EXPECT_EQ(meter.meter().reading()->channels, 2u);

  editor.write_constant(2, 64, 0.5f, 0.5f);
  state().update_live(16);
  EXPECT_FALSE(meter.update(state())) << "steady peaks: nothing republished";

  // A widget made late still takes the current reading at its first update, without waiting for
  // the next change.
  LiveMeter other(FX_IN, state().live().meter_style);
  EXPECT_TRUE(other.update(state()));
  EXPECT_EQ(*other.meter().reading(), state().live().meter(FX_IN)->reading);
}

TEST_F(LiveWidgetsTest, MeterWithoutAnEntryNeverUpdates) {
  LiveMeter meter(live_fixture::SCOPE, state().live().meter_style);
  editor.write_constant(2, 64, 0.5f, 0.5f);
  state().update_live(0);
  // No meter entry exists for the scope's id, so even the first update answers false and the
  // default reading stays.
  EXPECT_FALSE(meter.update(state()));
  EXPECT_EQ(*meter.meter().reading(), MeterReading{});
}

TEST_F(LiveWidgetsTest, ScopeCopiesTheSnapshotWhenItChanges) {
  LiveScope scope(state().live().scope_style);
  EXPECT_TRUE(scope.update(state()));
  // Nothing has been polled yet, so the first copy is an empty snapshot, and that still counts as
  // an update.
  EXPECT_TRUE(scope.scope().samples()->empty());
  EXPECT_FALSE(scope.update(state()));

  // A square wave with period 100 rises at multiples of 100, which gives the trigger a crossing to
  // start from.
  editor.write(1, 4096, [](std::size_t, uint32_t k) { return k % 100 < 50 ? 0.5f : -0.5f; });
  state().update_live(0);
  EXPECT_TRUE(scope.update(state()));
  EXPECT_EQ(*scope.scope().samples(), state().live().snapshot);
  EXPECT_EQ(scope.scope().samples()->size(), SCOPE_WINDOW);
  EXPECT_FALSE(scope.update(state()));
}

TEST_F(LiveWidgetsTest, DrawForwardsToTheInnerWidget) {
  editor.write_constant(1, 64, 0.3f, 0.0f);
  state().update_live(0);
  auto meter = std::make_shared<LiveMeter>(LEVEL, state().live().meter_style);
  // The widget draws its own copy of the reading, so the copy has to be taken first; otherwise the
  // default reading would be drawn.
  meter->update(state());
  const Rect rect{2, 3, 16, 130};
  Pixmap through_drawn = backdrop(24, 140);
  WidgetAdaptor(meter).draw(through_drawn, rect, Transform::scale(1), {});
  Pixmap direct = backdrop(24, 140);
  weftline_core::Meter(state().live().meter_style,
                       std::make_shared<MeterReading>(state().live().meter(LEVEL)->reading))
      .draw(direct, rect, Transform::scale(1), {});
  EXPECT_EQ(max_difference(through_drawn, direct), 0u);
  // Guards against the two pictures being equal only because nothing was drawn.
  EXPECT_NE(max_difference(through_drawn, backdrop(24, 140)), 0u);
}

TEST_F(LiveWidgetsTest, SilentEngineDrawsTheIdleTrace) {
  weftline_core::ScopeStyle& style = state().live().scope_style;
  // Both widgets are built from this style, so it is set first and only their samples differ: a
  // window of zeros against none at all.
  style.zero_line = weftline_core::ZeroLine{weftline_core::rgb8(220, 220, 220, 0.75f), 0.6f};
  const Rect rect{4, 4, 200, 50};
  const auto render = [&](weftline_core::Widget& widget, float scale) {
    // The picture grows with the scale, 210 by 60 at scale 1 and 420 by 120 at scale 2, so the
    // rectangle fits with a margin at both.
    Pixmap p = backdrop(static_cast<int32_t>(210 * scale), static_cast<int32_t>(60 * scale));
    widget.draw(p, rect, Transform::scale(scale), {});
    return p;
  };
  editor.write_constant(2, 5000, 0.0f, 0.0f);
  state().update_live(0);
  auto live_scope = std::make_shared<LiveScope>(style);
  ASSERT_TRUE(live_scope->update(state()));
  ASSERT_EQ(live_scope->scope().samples()->size(), SCOPE_WINDOW);
  weftline_core::Scope idle(style);
  for (float scale : {1.0f, 2.0f}) {
    WidgetAdaptor drawn(live_scope);
    const Pixmap silent = render(drawn, scale);
    const Pixmap straight = render(idle, scale);
    // The two reach the flat line from different input, so up to 2 of 255 per channel is allowed.
    EXPECT_LE(max_difference(silent, straight), 2u) << "at scale " << scale;
    EXPECT_NE(max_difference(silent, backdrop(silent.width(), silent.height())), 0u);
  }
}

}  // namespace
}  // namespace weftline
