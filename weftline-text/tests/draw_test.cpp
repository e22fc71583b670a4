// Drawing under clips and bad input: what lies outside the clip or the pixmap is never written,
// lines outside the clip still return their end, and damaged values draw what they can.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text_fixture.hpp"

namespace text_test {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Drawing = TextFixture;

TEST_F(Drawing, HalfAlphaStaysPremultiplied) {
  for (const uint32_t under : {0u, weftline_core::pixel(10, 40, 60, 90), PANEL}) {
    auto p = canvas(220, 50, under);
    text.draw(p, "Warm Pad 0.5 \xc3\x85", style(20.0f, {1.0f, 0.9f, 0.2f, 0.5f}),
              Transform::identity(), 4, 35);
    ASSERT_TRUE(changed(p, under));
    for (const uint32_t w : p.pixels()) {
      ASSERT_LE(weftline_core::pixel_red(w), weftline_core::pixel_alpha(w));
      ASSERT_LE(weftline_core::pixel_green(w), weftline_core::pixel_alpha(w));
      ASSERT_LE(weftline_core::pixel_blue(w), weftline_core::pixel_alpha(w));
    }
  }
}

// A clipped draw equals the unclipped one inside the clip and leaves everything else untouched.
struct ClipCase {
  const char* name;
  Rect clip;
  float baseline;
  bool paints;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClippedDraw : public TextFixture, public testing::WithParamInterface<ClipCase> {};

TEST_P(ClippedDraw, MatchesUnclippedInsideAndLeavesOutside) {
  const ClipCase& c = GetParam();
  const double s = 2.0;
  const Transform t = Transform::scale(s).then(Transform::translate(3, 1));
  const std::string line = "\xc4\xba\xc4\xa5jg Resonance \xc3\x85";  // ĺĥ reach above one em
  auto full = canvas(400, 220);
  const float end_full = text.draw(full, line, style(20.0f), t, 2.0f, c.baseline);
  auto clipped = canvas(400, 220);
  const float end_clipped =
      text.draw_clipped(clipped, line, style(20.0f), t, 2.0f, c.baseline, c.clip);
  EXPECT_EQ(end_clipped, end_full);

  const auto px = [&](double v) { return std::lround(v); };
  const long left = px(c.clip.x * s + 3), right = px((c.clip.x + c.clip.w) * s + 3);
  const long top = px(c.clip.y * s + 1), bottom = px((c.clip.y + c.clip.h) * s + 1);
  bool painted = false;
  for (int32_t y = 0; y < full.height(); ++y) {
    for (int32_t x = 0; x < full.width(); ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      ASSERT_EQ(clipped.at(x, y), inside ? full.at(x, y) : PANEL) << x << ", " << y;
      painted |= clipped.at(x, y) != PANEL;
    }
  }
  EXPECT_EQ(painted, c.paints);
}

// At 20 units x 2 the pixel size is 40: the skipping bound of one em would be 40 rows, but ĺ
// reaches 1.035 em above the baseline, so its top rows still show 41 rows above it.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClippedDraw,
    testing::Values(ClipCase{"Inside", {20, 30, 60, 14}, 40.0f, true},
                    ClipCase{"HangsOffThePixmap", {-50, -50, 120, 88}, 40.0f, true},
                    ClipCase{"BaselineFarBelow", {0, 0, 200, 20}, 20.0f + 21.0f + 10.0f, false},
                    ClipCase{"BaselineFarAbove", {0, 60, 200, 20}, 50.0f, false},
                    ClipCase{"TallGlyphTopPeeksIn", {0, 0, 60, 50}, 50.0f + 20.6f, true},
                    ClipCase{"Empty", {30, 30, 0, 20}, 40.0f, false},
                    ClipCase{"Inverted", {80, 30, -40, 20}, 40.0f, false},
                    ClipCase{"OutsideThePixmap", {300, 10, 100, 60}, 40.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, ClipRoundsEdgesToPixels) {
  // At scale 1.5 the clip's left edge 10.4 is pixel 15.6 and its right edge 30.2 pixel 45.3:
  // rounded, columns 16 to 44 are inside; rounding outward would let 15 and 45 in too.
  const auto ink_in = [](const Pixmap& p, int32_t x) {
    for (int32_t y = 0; y < p.height(); ++y) {
      if (p.at(x, y) != PANEL) return true;
    }
    return false;
  };
  auto full = canvas(120, 40);
  text.draw(full, "MMMMMMMM", style(14.0f), Transform::scale(1.5), 0, 20);
  ASSERT_TRUE(ink_in(full, 15) && ink_in(full, 16) && ink_in(full, 44) && ink_in(full, 45));
  auto p = canvas(120, 40);
  text.draw_clipped(p, "MMMMMMMM", style(14.0f), Transform::scale(1.5), 0, 20,
                    Rect{10.4f, 0, 19.8f, 40});
  const auto box = changed(p);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->x, 16);
  EXPECT_EQ(box->x + box->w, 45);
}

TEST_F(Drawing, NonFiniteClipDrawsNothing) {
  for (const Rect clip : {Rect{NaN, 0, 10, 10}, Rect{0, 0, NaN, 10}, Rect{0, NaN, 50, 50}}) {
    auto p = canvas(80, 40);
    EXPECT_FLOAT_EQ(text.draw_clipped(p, "Ab", style(14.0f), Transform::identity(), 2, 20, clip),
                    2.0f + text.width(*face, "Ab", 14.0f, 1.0f));
    EXPECT_FALSE(changed(p));
  }
  // An unbounded clip is the whole pixmap.
  auto p = canvas(80, 40);
  text.draw_clipped(p, "Ab", style(14.0f), Transform::identity(), 2, 20,
                    Rect{-1e30f, -1e30f, INF, INF});
  EXPECT_TRUE(changed(p));
}

// Values that can come from a damaged preset name or a broken zoom: each call returns, writes
// only inside the pixmap (the sanitizer build checks the writes) and draws what it can.
TEST_F(Drawing, BadValuesDrawWhatTheyCan) {
  auto p = canvas(64, 32);
  const auto ink = style(12.0f);
  // Damaged UTF-8: each broken sequence is one missing-glyph advance, the rest draws.
  const float end = text.draw(p, "a\xff\xc3z", ink, Transform::identity(), 1, 20);
  EXPECT_FLOAT_EQ(end, 1.0f + text.width(*face, "a\xef\xbf\xbd\xef\xbf\xbdz", 12.0f, 1.0f));
  EXPECT_TRUE(changed(p));

  const std::vector<Transform> broken = {
      Transform::scale(NaN), Transform::scale(0.0),        Transform::scale(-2.0),
      Transform::scale(INF), Transform::translate(NaN, 0), Transform::translate(0, INF)};
  for (const Transform& t : broken) {
    auto q = canvas(64, 32);
    EXPECT_EQ(text.draw(q, "abc", ink, t, 3, 20), 3.0f);
    EXPECT_FALSE(changed(q));
  }
  for (const float size : {NaN, -12.0f, 0.0f}) {
    auto q = canvas(64, 32);
    EXPECT_EQ(text.draw(q, "abc", style(size), Transform::identity(), 3, 20), 3.0f);
    EXPECT_EQ(text.width(*face, "abc", size, 1.0f), 0.0f);
    EXPECT_FALSE(changed(q));
  }
  for (const float scale : {NaN, 0.0f, -1.0f, INF}) {
    EXPECT_EQ(text.width(*face, "abc", 12.0f, scale), 0.0f);
  }
  // Pens and baselines far outside any pixmap draw nothing and do not overflow.
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{
           {1e30f, 20}, {-1e30f, 20}, {3, 1e30f}, {3, -1e30f}, {3, NaN}, {-5e9f, 20}}) {
    auto q = canvas(64, 32);
    text.draw(q, "abc", ink, Transform::identity(), x, y);
    EXPECT_FALSE(changed(q)) << x << ", " << y;
  }
}

TEST_F(Drawing, HugeSizeDrawsAtTheCap) {
  auto p = canvas(300, 300);
  const float end = text.draw(p, "Ww", style(1e8f), Transform::identity(), 0, 280);
  EXPECT_FLOAT_EQ(end, text.width(*face, "Ww", weftline_text::MAX_PIXEL_SIZE, 1.0f));
  EXPECT_TRUE(changed(p));
  EXPECT_LE(text.cached_glyphs(), 4u);
}

TEST_F(Drawing, NoFaceDrawsNothing) {
  auto p = canvas(40, 20);
  weftline_text::TextStyle none{nullptr, INK, 12.0f};
  EXPECT_EQ(text.draw(p, "abc", none, Transform::identity(), 7, 15), 7.0f);
  EXPECT_FALSE(changed(p));
}

TEST_F(Drawing, EmptyPixmapOnlyMeasures) {
  Pixmap none;
  EXPECT_FLOAT_EQ(text.draw(none, "abc", style(12.0f), Transform::identity(), 0, 15),
                  text.width(*face, "abc", 12.0f, 1.0f));
}

}  // namespace
}  // namespace text_test
