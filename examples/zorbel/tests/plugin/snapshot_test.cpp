// polyzorbel snapshot end to end: frame sizes per scale, and what a parameter, a page, a hover or
// an open panel changes.
#include <gtest/gtest.h>

#include <variant>

#include "tool_fixture.hpp"
#include "weftline_core/raster.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/matrix_panel.hpp"

namespace {

using weftline_core::PixelRect;
using weftline_core::Pixmap;

// Renders the editor to PNG files with the snapshot command, decodes them and compares whole
// frames. Most tests take a plain frame and one with a single option added, reduce the two to the
// rectangle that holds every differing pixel, and check that it lies inside the region the option
// may touch. Regions are given in logical units and turned into pixels for the scale in use. Both
// frames of a pair must have the same scale, since they are read at the same coordinates.
class SnapshotTest : public ToolTest {
 protected:
  Pixmap snapshot(const std::string& args, const std::string& name) {
    // Tests reuse a name such as changed.png for one case after another, so the file is decoded
    // before this returns.
    const fs::path png = dir / name;
    const ToolResult r = tool("snapshot " + args + " -o '" + png.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string bytes = slurp(png);
    auto decoded =
        weftline_core::decode_png({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    // Returning an empty Pixmap lets the test go on to its other checks, with the failure already
    // recorded.
    if (!std::holds_alternative<Pixmap>(decoded)) {
      ADD_FAILURE() << "not a PNG: " << name;
      return {};
    }
    return std::move(std::get<Pixmap>(decoded));
  }

  // The smallest rectangle holding every pixel that differs (empty when none does).
  static PixelRect difference(const Pixmap& a, const Pixmap& b) {
    // The start values lie beyond the opposite edges, so the first differing pixel sets all four;
    // x1 still at -1 means that none was found.
    int32_t x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int32_t y = 0; y < a.height(); ++y) {
      for (int32_t x = 0; x < a.width(); ++x) {
        // Only the bounds of `a` are walked, so `b` must be at least as large.
        if (a.at(x, y) == b.at(x, y)) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    // The +1 counts both end pixels: differences at (3, 5) and (7, 6) give x 3, y 5, width 5,
    // height 2.
    return x1 < 0 ? PixelRect{} : PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  static bool inside(const PixelRect& inner, const PixelRect& outer) {
    // Right and bottom edges may coincide, so a rectangle is inside itself.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
  }
};

TEST_F(SnapshotTest, FrameSizeFollowsTheScale) {
  // Each size is 842 x 448 times the scale: 1.5 gives 1263 x 672.
  const struct {
    const char* scale;
    int32_t w, h;
  } cases[] = {{"1", 842, 448}, {"1.5", 1263, 672}, {"2", 1684, 896}};
  for (const auto& c : cases) {
    const Pixmap p =
        snapshot(std::string("--scale ") + c.scale, std::string("s") + c.scale + ".png");
    EXPECT_EQ(p.width(), c.w) << c.scale;
    EXPECT_EQ(p.height(), c.h) << c.scale;
  }
}

TEST_F(SnapshotTest, AParameterChangesOnlyItsControl) {
  const struct {
    const char* param;
    // Index into zorbel::CONTROLS, so the numbers below depend on the order of that table.
    uint16_t control;
  } cases[] = {{"Reso=80", 24}, {"Wave=Square", 1}, {"Attack=2", 7}, {"Limit=On", 38}};
  for (const char* scale : {"1", "2"}) {
    // One plain frame serves all cases of a scale; frames of different scales differ in size and
    // cannot be compared.
    const Pixmap plain = snapshot(std::string("--scale ") + scale, "plain.png");
    for (const auto& c : cases) {
      const Pixmap changed =
          snapshot(std::string("--scale ") + scale + " --param " + c.param, "changed.png");
      const PixelRect diff = difference(plain, changed);
      const PixelRect control = zorbel::CONTROLS[c.control].rect.to_physical(std::stof(scale));
      // Asks for some change first, as the containment check alone cannot tell that the parameter
      // was drawn at all.
      EXPECT_GT(diff.w, 0) << c.param << " changed nothing at scale " << scale;
      EXPECT_TRUE(inside(diff, control)) << c.param << " at scale " << scale;
    }
  }
}

TEST_F(SnapshotTest, APageShowsInTheEffectsAreaAndItsTabs) {
  // With no --page given, this frame is taken as the one that shows the chorus page.
  const Pixmap chorus = snapshot("", "chorus.png");
  const Pixmap delay = snapshot("--page delay", "delay.png");
  const PixelRect diff = difference(chorus, delay);
  // The group's area, and the row of tabs above it whose selected look moves.
  const PixelRect area = weftline_core::Rect{398, 271, 262, 149}.to_physical(1.0f);
  EXPECT_GT(diff.w, 0);
  // The area spans x 398 to 660 and y 271 to 420; a change outside it means that the page switch
  // touched other controls.
  EXPECT_TRUE(inside(diff, area));
}

TEST_F(SnapshotTest, HoverShowsTheControlsTooltipBesideIt) {
  const struct {
    const char* id;
    uint16_t control;
  } cases[] = {{"knob.reso", 24}, {"toggle.limit", 38}, {"button.matrix", 34}};
  for (const char* scale : {"1", "2"}) {
    const float s = std::stof(scale);
    const Pixmap plain = snapshot(std::string("--scale ") + scale, "plain.png");
    for (const auto& c : cases) {
      const Pixmap hovered =
          snapshot(std::string("--scale ") + scale + " --hover " + c.id, "hovered.png");
      const PixelRect diff = difference(plain, hovered);
      const weftline_core::Rect r = zorbel::CONTROLS[c.control].rect;
      // The control (drawn hovered) and the band below it where the tip lies.
      const weftline_core::Rect band{0, r.y, zorbel::FACEPLATE_WIDTH, r.h + 30};
      // The control's own hovered look ends at its lower edge, so only a difference below that
      // edge shows that a tip was drawn.
      EXPECT_GT(diff.y + diff.h, static_cast<int32_t>((r.y + r.h) * s)) << c.id << ": no tip";
      // The band takes the full width because the tip may reach past the control's sides, but it
      // ends 30 units below the control.
      EXPECT_TRUE(inside(diff, band.to_physical(s))) << c.id << " at scale " << scale;
    }
  }
}

TEST_F(SnapshotTest, AnOpenPanelCoversItsOwnRectangleAndNothingElse) {
  const struct {
    const char* name;
    // In logical units; for the browser, 161 is (842 - 520) / 2 and 64 is (448 - 320) / 2.
    weftline_core::Rect rect;
  } cases[] = {
      // 520 x 320, centred in the 842 x 448 editor.
      {"browser", {161, 64, 520, 320}},
      {"matrix", zorbel::matrix_panel_rect()},
  };
  for (const char* scale : {"1", "2"}) {
    const float s = std::stof(scale);
    const Pixmap plain = snapshot(std::string("--scale ") + scale, "plain.png");
    for (const auto& c : cases) {
      const Pixmap open =
          snapshot(std::string("--scale ") + scale + " --open " + c.name, "open.png");
      const PixelRect diff = difference(plain, open);
      const PixelRect panel = c.rect.to_physical(s);
      EXPECT_TRUE(inside(diff, panel)) << c.name << " at scale " << scale;
      // Drawn over the whole of its rectangle, not a corner of it.
      EXPECT_GE(diff.w, panel.w - 2 * s) << c.name << " at scale " << scale;
      // Two logical units may be missing: at scale 2 the browser is 640 pixels high and 636 are
      // enough.
      EXPECT_GE(diff.h, panel.h - 2 * s) << c.name << " at scale " << scale;
    }
  }
}

TEST_F(SnapshotTest, ReportsBadOptions) {
  const struct {
    std::string args, message;
  } cases[] = {
      {"snapshot", "snapshot needs -o FILE.png"},
      {"snapshot --page flanger -o x.png", "unknown page \"flanger\""},
      {"snapshot --scale 0 -o x.png", "scale must be between"},
      {"snapshot --param Nope=1 -o x.png", "unknown parameter \"Nope\""},
      {"snapshot --param Wave=Hexagon -o x.png", "cannot read \"Hexagon\""},
      {"snapshot --preset 'No Such Sound' -o x.png", "neither a preset file nor a factory preset"},
      {"snapshot --hover knob.nope -o x.png", "unknown control \"knob.nope\""},
      {"snapshot --open mixer -o x.png", "unknown panel \"mixer\" (browser, matrix or tuning)"},
      {"snapshot --open matrix --search Pad -o x.png", "it needs --open browser"},
  };
  for (const auto& c : cases) {
    // Calls the tool directly, because snapshot() adds its own -o and expects status 0.
    const ToolResult r = tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    // Looks for the message anywhere in stderr, so text around it does not matter.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
