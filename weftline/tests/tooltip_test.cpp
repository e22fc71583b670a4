// Tooltip placement and drawing, and the compositor layer of an open panel.
#include "weftline/tooltip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view_fixture.hpp"
#include "weftline/drawn.hpp"

namespace {

using weftline::Tip;
using weftline_core::Rect;

constexpr float W = 842.0f;
constexpr float H = 448.0f;

struct Placement {
  const char* name;
  Rect anchor;
  // the expected tip edges (NaN: not checked)
  float left;
  float right;
  float top;
  float bottom;
};

class TipPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(TipPlacement, StaysInsideTheEditor) {
  const Placement& p = GetParam();
  const weftline_text::UiText face = weftline_text::ui_text();
  const Tip tip("Cutoff  1.20 kHz", p.anchor, face, W, H, 1.0f);
  const Rect r = tip.rect();
  const auto metrics = face.face->line_metrics(Tip::TEXT_SIZE);
  EXPECT_FLOAT_EQ(r.h, metrics.ascent - metrics.descent + 6);
  if (!std::isnan(p.left)) {
    EXPECT_FLOAT_EQ(r.x, p.left);
  }
  if (!std::isnan(p.right)) {
    EXPECT_FLOAT_EQ(r.x + r.w, p.right);
  }
  if (!std::isnan(p.top)) {
    EXPECT_FLOAT_EQ(r.y, p.top);
  }
  if (!std::isnan(p.bottom)) {
    EXPECT_FLOAT_EQ(r.y + r.h, p.bottom);
  }
  EXPECT_FLOAT_EQ(tip.text_x(), r.x + 6);
  EXPECT_FLOAT_EQ(tip.baseline(), r.y + 3 + metrics.ascent);
}

constexpr float ANY = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Edges, TipPlacement,
                         ::testing::Values(
                             // In the open: 4 below the control.
                             Placement{"open", {400, 100, 30, 30}, ANY, ANY, 134, ANY},
                             // At the bottom edge: 4 above the control instead.
                             Placement{"bottom", {400, 420, 30, 28}, ANY, ANY, ANY, 416},
                             // At the right edge: it ends 2 units inside the editor.
                             Placement{"right", {830, 100, 12, 12}, ANY, W - 2, 116, ANY},
                             // At the left edge: it starts 2 units inside.
                             Placement{"left", {0, 100, 6, 6}, 2, ANY, ANY, ANY},
                             // Bottom-right corner: above and inside.
                             Placement{"corner", {812, 418, 30, 30}, ANY, W - 2, ANY, 414},
                             // No room above either: it stays 2 units below the top.
                             Placement{"cramped", {400, 0, 30, 440}, ANY, ANY, 2, ANY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TipPlacement, IsCentredOnTheControl) {
  const Tip tip("Reso  0.40", {400, 100, 30, 30}, weftline_text::ui_text(), W, H, 2.0f);
  EXPECT_NEAR(tip.rect().x + tip.rect().w / 2, 415.0f, 1e-3f);
  EXPECT_GT(tip.rect().w, 12.0f);
}

TEST(TipDrawing, FillsWithTheThemeAndWritesTheText) {
  weftline::Theme theme;
  theme.colours[0] = {0, 0, 255, 255};    // background
  theme.colours[2] = {255, 255, 0, 255};  // text
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    Tip tip("MMMM", {100, 100, 30, 30}, weftline_text::ui_text(), W, H, scale);
    weftline_core::Pixmap pixmap(400 * scale, 200 * scale);
    weftline::theme::with(theme, [&] { tip.draw(pixmap, weftline_core::Transform::scale(scale)); });
    const Rect r = tip.rect();
    int blue = 0;
    int yellow = 0;
    for (int32_t y = 0; y < pixmap.height(); ++y) {
      for (int32_t x = 0; x < pixmap.width(); ++x) {
        const uint32_t p = pixmap.at(x, y);
        const bool in = r.to_physical(scale).contains({x, y, 1, 1});
        if (!in) {
          EXPECT_EQ(p, 0u) << "painted outside the tip at " << x << "," << y;
          continue;
        }
        if (p == weftline_core::pixel(0, 0, 255, 255)) ++blue;
        if (weftline_core::pixel_red(p) > 200 && weftline_core::pixel_blue(p) < 60) ++yellow;
      }
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(yellow, 0) << "the text";
  }
}

TEST(Drawn, HidesWhatIsUnderItOnlyWithABackdrop) {
  const weftline_core::Rect rect{10, 10, 100, 50};
  weftline::PanelCell cell(std::make_unique<view_fixture::TestPanel>(rect));
  EXPECT_EQ(weftline::Drawn(cell, true).opaque(), (Rect{13, 13, 94, 44}));
  EXPECT_EQ(weftline::Drawn(cell, false).opaque(), std::nullopt);
  EXPECT_EQ(weftline::Drawn(cell, false).rect(), rect);
  // While the panel is being worked on, the layer keeps its hands off it.
  auto busy = cell.write();
  EXPECT_EQ(weftline::Drawn(cell, true).rect(), Rect{});
  EXPECT_EQ(weftline::Drawn(cell, true).opaque(), std::nullopt);
}

}  // namespace
