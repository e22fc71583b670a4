// Meter and scope pixels: which segments light, in which colours, where the trace lies, and that
// nothing is painted outside the control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "weftline_core/telemetry.hpp"

namespace weftline_core {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
// The three colour channels differ and alpha is full, so an untouched pixel can be recognised by
// exact comparison.
constexpr uint32_t BACKDROP = pixel(1, 2, 3, 255);

Pixmap backdrop(int32_t w, int32_t h) {
  Pixmap p(w, h);
  for (uint32_t& px : p.pixels()) px = BACKDROP;
  p.mark_dirty();
  return p;
}

// An opaque colour as cairo stores it.
uint32_t opaque(const Colour& c) {
  // Rounds to nearest instead of truncating: 0.5 * 255 = 127.5 becomes 128.
  auto channel = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
  return pixel(channel(c.r), channel(c.g), channel(c.b), 255);
}

// Each channel within one step of the other (blends round either way).
::testing::AssertionResult near_pixel(uint32_t actual, uint32_t expected) {
  // The channels are unsigned, so the smaller is taken from the larger; a plain a - b would wrap
  // to a huge value when b is larger.
  auto diff = [](uint32_t a, uint32_t b) { return a > b ? a - b : b - a; };
  if (diff(pixel_alpha(actual), pixel_alpha(expected)) <= 1 &&
      diff(pixel_red(actual), pixel_red(expected)) <= 1 &&
      diff(pixel_green(actual), pixel_green(expected)) <= 1 &&
      diff(pixel_blue(actual), pixel_blue(expected)) <= 1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << actual << " instead of " << expected;
}

// How many pixels outside `inside` differ from the backdrop.
int touched_outside(const Pixmap& p, const PixelRect& inside) {
  // An empty `inside` contains no pixel, so passing {} counts the changed pixels of the whole
  // pixmap. The tests use that to show that something, or nothing, was drawn.
  int n = 0;
  for (int32_t y = 0; y < p.height(); ++y) {
    for (int32_t x = 0; x < p.width(); ++x) {
      const bool in =
          x >= inside.x && x < inside.x + inside.w && y >= inside.y && y < inside.y + inside.h;
      if (!in && p.at(x, y) != BACKDROP) ++n;
    }
  }
  return n;
}

// The pixel at the centre of segment `i` of `column` of a meter drawn at scale 1.
uint32_t segment_centre(const Pixmap& p, const Rect& r, const MeterStyle& s, int column, int i) {
  // The height left after the gaps between segments is shared equally, and the width after one gap
  // is split into two columns. Segment 0 is at the bottom, so y counts up from the lower edge: the
  // top of segment i is (i + 1) heights and i gaps above it, and half a height leads back down to
  // the centre. This has to follow the meter's own geometry, or the tests sample the wrong pixels.
  const float g = (r.h - (s.segments - 1) * s.gap) / s.segments;
  const float cw = (r.w - s.gap) / 2.0f;
  const float x = r.x + column * (s.gap + cw) + cw / 2.0f;
  const float y = r.y + r.h - (i + 1) * g - i * s.gap + g / 2.0f;
  return p.at(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

uint32_t lit_colour(const MeterStyle& s, int i) {
  // The zone colour is taken at the middle of the segment's dB span. With 2 dB segments, the one
  // covering -12 .. -10 is coloured for -11.
  return opaque(zone_colour(s, s.floor_db + (i + 0.5f) * (s.top_db - s.floor_db) / s.segments));
}
uint32_t dim_colour(const MeterStyle& s, int i) {
  const Colour z = zone_colour(s, s.floor_db + (i + 0.5f) * (s.top_db - s.floor_db) / s.segments);
  const Colour b = s.base;
  // Mixes linearly from the base towards the lit colour: a dim of 0 gives the base and 1 gives the
  // lit colour. The result is opaque, so the backdrop does not enter into it.
  return opaque(
      {b.r + (z.r - b.r) * s.dim, b.g + (z.g - b.g) * s.dim, b.b + (z.b - b.b) * s.dim, 1});
}

class MeterDraw : public ::testing::Test {
 protected:
  // Wide enough for every segment centre to cover a whole pixel at scale 1.
  const Rect rect{10, 20, 16, 130};
  MeterStyle style;

  // Which segments of each column are lit, after drawing `reading`.
  std::array<std::vector<bool>, 2> lit_segments(const MeterReading& reading) {
    Meter meter(style, std::make_shared<MeterReading>(reading));
    Pixmap p = backdrop(40, 160);
    meter.draw(p, rect, Transform::identity(), {});
    std::array<std::vector<bool>, 2> lit;
    for (int column = 0; column < 2; ++column) {
      for (int i = 0; i < style.segments; ++i) {
        const uint32_t px = segment_centre(p, rect, style, column, i);
        // Lit is tested first, so a style whose lit and dimmed colours lie within one step of each
        // other would read as lit everywhere. A pixel matching neither fails the test below, which
        // also catches a centre that is only partly covered.
        const bool on = near_pixel(px, lit_colour(style, i));
        EXPECT_TRUE(on || near_pixel(px, dim_colour(style, i)))
            << "segment " << i << " is neither lit nor dimmed: " << std::hex << px;
        lit[column].push_back(on);
      }
    }
    return lit;
  }
};

TEST_F(MeterDraw, LevelAndHoldLightTheirSegments) {
  // Each segment spans 2 dB, so -18.5 falls in segment 14 (-20 .. -18), which lights with all
  // those below it. The hold at -3 lights only its own segment, 22 (-4 .. -2).
  const auto lit = lit_segments({2, {-18.5f, -INF}, {-3.0f, -INF}});
  for (int i = 0; i < style.segments; ++i) {
    EXPECT_EQ(lit[0][i], i <= 14 || i == 22) << "segment " << i;
    EXPECT_FALSE(lit[1][i]) << "the silent right column, segment " << i;
  }
}

TEST_F(MeterDraw, OneChannelLightsBothColumns) {
  // The second channel's entries are silent, so the right column can only light by following the
  // first channel. A level exactly on the border at -10 lights the segment below it and not the
  // one above.
  const auto lit = lit_segments({1, {-10.0f, -INF}, {-10.0f, -INF}});
  EXPECT_EQ(lit[0], lit[1]);
  EXPECT_TRUE(lit[0][18]);  // -12 .. -10
  EXPECT_FALSE(lit[0][19]);
}

TEST_F(MeterDraw, NoChannelsPaintsEverySegmentDimmed) {
  // The levels and holds are high on purpose: a meter that ignored the channel count would light
  // segments here.
  const auto lit = lit_segments({0, {6.0f, 6.0f}, {6.0f, 6.0f}});
  for (int column = 0; column < 2; ++column) {
    for (int i = 0; i < style.segments; ++i) EXPECT_FALSE(lit[column][i]) << i;
  }
}

TEST_F(MeterDraw, GapsShowTheFaceplate) {
  Meter meter(style, std::make_shared<MeterReading>(MeterReading{2, {6, 6}, {6, 6}}));
  Pixmap p = backdrop(40, 160);
  // A width of 17 gives two whole 8-unit columns, x 10 .. 18 and 19 .. 27, so the gap fills pixel
  // 18 exactly. At the fixture's width of 16 the gap would run from 17.5 to 18.5 and share its
  // pixels with the columns.
  meter.draw(p, {10, 20, 17, 130}, Transform::identity(), {});
  EXPECT_EQ(p.at(18, 80), BACKDROP) << "between the columns (x 18 .. 19)";
}

TEST(TelemetryDraw, PaintsOnlyInsideThePhysicalRect) {
  const std::vector<float> sine = [] {
    std::vector<float> s(1024);
    for (std::size_t i = 0; i < s.size(); ++i) {
      s[i] = 1.4f * static_cast<float>(std::sin(2 * std::numbers::pi * i / 200.0));
    }
    return s;
  }();
  ScopeStyle wide;
  // Wide strokes reach furthest beyond the path they follow, which makes them the hardest case for
  // staying inside the control.
  wide.trace_width = 3.0f;
  wide.zero_line = ZeroLine{rgb8(220, 220, 220, 0.75f), 2.0f};
  struct Case {
    const char* name;
    WidgetPtr widget;
    Rect rect;
  };
  std::vector<Case> cases;
  cases.push_back({"meter",
                   std::make_unique<Meter>(MeterStyle{}, std::make_shared<MeterReading>(
                                                             MeterReading{2, {6, 6}, {6, 6}})),
                   {10.3f, 7.6f, 16, 60.2f}});
  cases.push_back({"idle scope", std::make_unique<Scope>(wide), {12.5f, 7.25f, 60, 30}});
  cases.push_back({"sine scope",
                   std::make_unique<Scope>(wide, std::make_shared<std::vector<float>>(sine)),
                   {12.5f, 7.25f, 60, 30}});
  for (const Case& c : cases) {
    // The rects have fractional edges and 1.5 is a fractional scale, so edges fall between device
    // pixels: x 10.3 becomes 15.45. The allowed area is therefore the rect as rounded by
    // to_physical.
    for (float scale : {1.0f, 1.5f, 2.0f}) {
      Pixmap p = backdrop(static_cast<int32_t>(100 * scale), static_cast<int32_t>(90 * scale));
      c.widget->draw(p, c.rect, Transform::scale(scale), {});
      const PixelRect inside = c.rect.to_physical(scale);
      EXPECT_EQ(touched_outside(p, inside), 0) << c.name << " at " << scale;
      EXPECT_GT(touched_outside(p, {}), 0) << c.name << " drew something";
    }
  }
}

TEST(ScopeDraw, SilenceDrawsTheIdleTraceAtZero) {
  ScopeStyle style;
  style.trace = rgb8(143, 20, 26);
  // y0 = 35.5: a one-unit trace covers pixel row 35 exactly.
  const Rect rect{10, 10.5f, 100, 50};
  // No samples at all and a buffer of zeros must give the same flat trace.
  for (const auto& samples : {std::vector<float>{}, std::vector<float>(1024, 0.0f)}) {
    Scope scope(style, std::make_shared<std::vector<float>>(samples));
    Pixmap p = backdrop(120, 70);
    scope.draw(p, rect, Transform::identity(), {});
    for (int32_t x = 11; x < 109; ++x) {
      ASSERT_TRUE(near_pixel(p.at(x, 35), opaque(style.trace))) << x;
      ASSERT_EQ(p.at(x, 30), BACKDROP) << "no background is painted";
      ASSERT_EQ(p.at(x, 40), BACKDROP);
    }
  }
}

TEST(ScopeDraw, ZeroLineGoesOverTheTrace) {
  ScopeStyle style;
  style.trace = rgb8(143, 20, 26);
  // The zero line is opaque, as wide as the trace and on the same pixel row, so the sampled pixel
  // shows whichever was painted last.
  style.zero_line = ZeroLine{rgb8(220, 220, 220), 1.0f};
  Scope scope(style);
  Pixmap p = backdrop(120, 70);
  scope.draw(p, {10, 10.5f, 100, 50}, Transform::identity(), {});
  EXPECT_TRUE(near_pixel(p.at(50, 35), opaque(rgb8(220, 220, 220))));
}

TEST(ScopeDraw, SamplesSpanTheHeightWithinTheRange) {
  ScopeStyle style;
  style.range = 2.0f;
  const Rect rect{10, 10, 100, 50};
  auto draw = [&](std::vector<float> samples) {
    Scope scope(style, std::make_shared<std::vector<float>>(std::move(samples)));
    Pixmap p = backdrop(120, 70);
    scope.draw(p, rect, Transform::identity(), {});
    return p;
  };
  // k = (25 - 1) / 2: sample 2 lies at y 11, -2 at y 59, 1 at y 23; x steps by 25.
  const Pixmap p = draw({2.0f, -2.0f, 5.0f, -5.0f, 1.0f});
  // The samples fall at x 10, 35, 60, 85 and 110. The last lies on the right edge itself, so pixel
  // 109 is the one to read.
  EXPECT_NE(p.at(10, 11), BACKDROP);
  EXPECT_NE(p.at(35, 58), BACKDROP);
  EXPECT_NE(p.at(60, 11), BACKDROP);
  EXPECT_NE(p.at(109, 23), BACKDROP) << "the last sample at the right edge";
  EXPECT_EQ(p.at(35, 30), BACKDROP);
  const Pixmap clamped = draw({2.0f, -2.0f, 2.0f, -2.0f, 1.0f});
  // The values 5 and -5 must land at the same heights as 2 and -2, so the two pictures match pixel
  // for pixel. Both pixmaps have the same size, which this three-iterator comparison relies on.
  EXPECT_TRUE(std::equal(p.pixels().begin(), p.pixels().end(), clamped.pixels().begin()))
      << "samples beyond the range clamp to it";
}

TEST(ScopeDraw, BadSamplesStayOnTheControl) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ScopeStyle zero_range;
  // Zero is an accepted range that cannot be divided by, and the scope draws a flat line for it.
  // Negative and NaN ranges stop the program instead.
  zero_range.range = 0.0f;
  struct Case {
    const char* name;
    ScopeStyle style;
    std::vector<float> samples;
  };
  const std::vector<Case> cases = {
      {"NaN samples", ScopeStyle{}, {0.5f, nan, INF, -INF, nan, 0.2f}},
      {"zero range", zero_range, {0.5f, -0.5f, 0.25f}},
      {"one sample", ScopeStyle{}, {0.5f}},
  };
  for (const Case& c : cases) {
    Scope scope(c.style, std::make_shared<std::vector<float>>(c.samples));
    Pixmap p = backdrop(120, 70);
    const Rect rect{10, 10.5f, 100, 50};
    scope.draw(p, rect, Transform::identity(), {});
    EXPECT_EQ(touched_outside(p, rect.to_physical(1)), 0) << c.name;
    // Wrapping the name in a string_view compares the text; comparing the two char pointers would
    // compare addresses.
    if (std::string_view(c.name) == "zero range") {
      EXPECT_TRUE(near_pixel(p.at(60, 35), opaque(c.style.trace))) << "flat at zero";
    }
    if (std::string_view(c.name) == "one sample") {
      EXPECT_EQ(touched_outside(p, {}), 0) << "a single sample draws no trace";
    }
  }
}

using ScopeDrawDeath = ::testing::Test;

TEST(ScopeDrawDeath, BadRangeStopsTheProgram) {
  for (float range : {-0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    ScopeStyle style;
    style.range = range;
    // Constructing the scope with a bad range has to succeed, since this line runs outside the
    // death assertion; the check is made when drawing.
    Scope scope(style);
    Pixmap p(20, 20);
    // The statement runs in a child process, so the loop survives to try the next range.
    EXPECT_DEATH(scope.draw(p, {0, 0, 20, 20}, Transform::identity(), {}), "scope range");
  }
}

}  // namespace
}  // namespace weftline_core
