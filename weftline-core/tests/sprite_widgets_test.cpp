// Skinned widgets over synthetic skins: which frames are drawn for a state, where, and the sharing
// of decoded frames between controls.
#include "weftline_core/sprite_widgets.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "skin_fixture.hpp"
#include "weftline_core/widget_factory.hpp"

namespace {

using skin_fixture::frame_colour;
using skin_fixture::FrameSpec;
using skin_fixture::strip;
using skin_fixture::SyntheticSkin;
using weftline_core::ControlState;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::SkinCache;
using weftline_core::Transform;
namespace frames = weftline_core::sprite_frames;

ControlState at(float value, bool selected = false, bool dimmed = false) {
  ControlState s{};
  s.value = value;
  s.selected = selected;
  s.dimmed = dimmed;
  return s;
}

constexpr float SEVENTH = 360.0f / 7.0f;

TEST(SpriteFrames, SymmetricKnobCapAndPointer) {
  struct Case {
    float value;
    std::size_t cap;
    double degrees;
  };
  // 52 frames, sweep 290: the pointer turns -145..145; the cap frame follows the angle modulo a
  // seventh of a turn (r / P * 51 rounded, wrapped, plus one).
  for (const Case& c : {Case{0.0f, 10, -145}, Case{0.5f, 1, 0}, Case{1.0f, 43, 145},
                        Case{-3.0f, 10, -145}, Case{7.0f, 43, 145}}) {
    const auto k = frames::knob(52, 290, SEVENTH, c.value);
    EXPECT_EQ(k.cap, c.cap) << c.value;
    EXPECT_NEAR(k.degrees, c.degrees, 1e-9) << c.value;
  }
  // Just below a full period the rounding wraps back to the first cap frame.
  const float just_below = 0.5f + (SEVENTH - 0.1f) / 290.0f;
  EXPECT_EQ(frames::knob(52, 290, SEVENTH, just_below).cap, 1u);
  EXPECT_EQ(frames::knob(52, 290, SEVENTH, std::numeric_limits<float>::quiet_NaN()).cap, 10u);
  // A symmetric skin needs a cap frame besides the pointer: with one frame there is no period to
  // divide by, and the single frame is the pointer.
  EXPECT_EQ(frames::knob(1, 290, SEVENTH, 0.2f).cap, 0u);
  EXPECT_NEAR(frames::knob(1, 290, SEVENTH, 0.2f).degrees, -87.0, 1e-4);
}

TEST(SpriteFrames, SwitchesAndTabs) {
  EXPECT_EQ(frames::switch_frame(2, 0.4999f), 0u);
  EXPECT_EQ(frames::switch_frame(2, 0.5f), 1u);
  EXPECT_EQ(frames::switch_frame(3, 0.0f), 0u);
  EXPECT_EQ(frames::switch_frame(3, 0.5f), 1u);
  EXPECT_EQ(frames::switch_frame(3, 1.0f), 2u);
  EXPECT_EQ(frames::switch_frame(3, std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(frames::tab_frame(4, 1.0f, true), 3u);
  EXPECT_EQ(frames::tab_frame(4, 0.0f, true), 2u);
  EXPECT_EQ(frames::tab_frame(4, 1.0f, false), 1u);
  EXPECT_EQ(frames::tab_frame(2, 1.0f, false), 0u);
  EXPECT_EQ(frames::tab_frame(2, 0.0f, true), 1u);
}

// Draws a widget on a 60 x 120 transparent pixmap at scale 1.
template <typename W>
Pixmap draw(W& widget, const Rect& rect, const ControlState& s) {
  Pixmap p(60, 120);
  widget.draw(p, rect, Transform::identity(), s);
  return p;
}

uint32_t red(const Pixmap& p, int x, int y) { return weftline_core::pixel_red(p.at(x, y)); }

TEST(SpriteKnob, DrawsTheCapFrameAndRotatesThePointerLayer) {
  std::vector<FrameSpec> specs = strip(52, 29, 29);
  // The pointer layer: transparent with a bar straight up from the centre.
  specs[0] = {29, 29, 0, {13, 1, 3, 8}, weftline_core::pixel(255, 255, 255, 255)};
  const SyntheticSkin skin("knob", specs, 290, SEVENTH);
  SkinCache cache;
  weftline_core::SpriteKnob knob(cache.get(skin.skin()), 290, SEVENTH);
  const Rect rect{10, 10, 29, 29};
  const Pixmap mid = draw(knob, rect, at(0.5f));
  EXPECT_EQ(mid.at(24, 24), frame_colour(1));  // the centre shows the cap
  EXPECT_EQ(mid.at(24, 14), 0xffffffffu);      // the pointer straight up
  const Pixmap low = draw(knob, rect, at(0.0f));
  EXPECT_EQ(low.at(24, 24), frame_colour(10));
  EXPECT_EQ(low.at(24, 14), frame_colour(10));  // the pointer has left the top...
  EXPECT_EQ(low.at(19, 31), 0xffffffffu);       // ...for -145 degrees, down on the left
  const Pixmap high = draw(knob, rect, at(1.0f));
  EXPECT_EQ(high.at(24, 24), frame_colour(43));
  EXPECT_EQ(high.at(29, 31), 0xffffffffu);  // +145 degrees, down on the right
}

TEST(SpriteKnob, FilmStripWithoutOffset) {
  const SyntheticSkin skin("strip", strip(5, 20, 20));
  SkinCache cache;
  weftline_core::SpriteKnob knob(cache.get(skin.skin()), 270, 0);
  EXPECT_EQ(draw(knob, {0, 0, 20, 20}, at(0.6f)).at(10, 10), frame_colour(2));
  EXPECT_EQ(draw(knob, {0, 0, 20, 20}, at(1.0f)).at(10, 10), frame_colour(4));
}

TEST(SpriteSwitchAndTab, ShowTheFrameOfTheirState) {
  SkinCache cache;
  const SyntheticSkin two("toggle", strip(2, 17, 35));
  const SyntheticSkin three("toggle_3way", strip(3, 17, 35));
  const SyntheticSkin tab4("tab", strip(4, 40, 14));
  weftline_core::SpriteSwitch toggle(cache.get(two.skin()));
  weftline_core::SpriteSwitch three_way(cache.get(three.skin()));
  weftline_core::SpriteTab tab(cache.get(tab4.skin()));
  const Rect r{5, 5, 17, 35};
  EXPECT_EQ(draw(toggle, r, at(0.4999f)).at(12, 20), frame_colour(0));
  EXPECT_EQ(draw(toggle, r, at(0.5f)).at(12, 20), frame_colour(1));
  EXPECT_EQ(draw(three_way, r, at(0.5f)).at(12, 20), frame_colour(1));
  EXPECT_EQ(draw(three_way, r, at(1.0f)).at(12, 20), frame_colour(2));
  EXPECT_EQ(draw(tab, {5, 5, 40, 14}, at(1.0f, true)).at(20, 10), frame_colour(3));
}

// A fader rect 16 x 84.81 at (10, 10): at value 0.5 the cap (9.6 high) spans y 47.6..57.2 and the
// lit track starts at its centre, 52.4.
class SpriteFaderTest : public ::testing::Test {
 protected:
  static std::vector<FrameSpec> fader_frames(std::size_t n) {
    std::vector<FrameSpec> specs = strip(n, 16, 84.81f);
    for (std::size_t i = 2; i < n; ++i) specs[i].h = 9.6f;  // caps
    if (n == 2) specs[1].h = 9.6f;
    return specs;
  }
  const Rect rect{10, 10, 16, 84.81f};
  SkinCache cache;
};

TEST_F(SpriteFaderTest, SlotLitTrackAndCap) {
  const SyntheticSkin skin("fader_85", fader_frames(3));
  weftline_core::SpriteFader fader(cache.get(skin.skin()), {}, false);
  const Pixmap p = draw(fader, rect, at(0.5f));
  EXPECT_EQ(red(p, 18, 30), 0u);  // slot above the cap
  EXPECT_EQ(red(p, 18, 50), 2u);  // cap
  EXPECT_EQ(red(p, 18, 70), 1u);  // lit track below it
  EXPECT_FALSE(fader.draws_dimmed());
}

TEST_F(SpriteFaderTest, FourFramesDrawTheirOwnDimmedLook) {
  const SyntheticSkin skin("fader4", fader_frames(4));
  weftline_core::SpriteFader fader(cache.get(skin.skin()), {}, false);
  weftline_core::SpriteFader selector(cache.get(skin.skin()), {}, true);
  EXPECT_TRUE(fader.draws_dimmed());
  EXPECT_FALSE(selector.draws_dimmed());
  const Pixmap lit = draw(fader, rect, at(0.5f));
  EXPECT_EQ(red(lit, 18, 50), 2u);
  EXPECT_EQ(red(lit, 18, 70), 1u);
  const Pixmap dimmed = draw(fader, rect, at(0.5f, false, true));
  EXPECT_EQ(red(dimmed, 18, 50), 3u);  // the dimmed cap
  EXPECT_EQ(red(dimmed, 18, 70), 0u);  // no lit track
}

TEST_F(SpriteFaderTest, SelectorOfSlotAndCap) {
  const SyntheticSkin skin("selector_85", fader_frames(2));
  weftline_core::SpriteFader selector(cache.get(skin.skin()), {}, true);
  const Pixmap p = draw(selector, rect, at(1.0f));
  EXPECT_EQ(red(p, 18, 14), 1u);  // the cap at the top
  EXPECT_EQ(red(p, 18, 70), 0u);  // slot, no lit track
}

TEST(SkinCache, SharesOneSpriteSetPerSkinDecodedOncePerScale) {
  const SyntheticSkin skin("knob", strip(52, 29, 29), 290, SEVENTH, {1.0f, 2.0f});
  weftline_core::Control a{{0, 0, 29, 29}, "a", &skin.skin(), {}, {0}, {}};
  weftline_core::Control b{{30, 0, 29, 29}, "b", &skin.skin(), {}, {1}, {}};
  SkinCache cache;
  auto wa = weftline_core::widget_for(a, cache);
  auto wb = weftline_core::widget_for(b, cache);
  EXPECT_NE(dynamic_cast<weftline_core::SpriteKnob*>(wa.get()), nullptr);
  EXPECT_EQ(cache.size(), 1u);
  const auto set = cache.get(skin.skin());
  Pixmap p(120, 60);
  for (float scale : {1.0f, 2.0f, 1.0f}) {
    wa->draw(p, a.rect, Transform::scale(scale), at(0.2f));
    wb->draw(p, b.rect, Transform::scale(scale), at(0.7f));
  }
  // Only the frames drawn are decoded, once per scale: the pointer layer and the cap frames 17
  // (value 0.2) and 8 (value 0.7), at scales 1 and 2; going back to 1 finds them cached.
  EXPECT_EQ(set->decodes(), 6u);
  const uint64_t before = set->decodes();
  wa->draw(p, a.rect, Transform::scale(2), at(0.2f));
  EXPECT_EQ(set->decodes(), before);
}

TEST(SpriteWidgets, FrameOutsideTheSkinIsADefect) {
  const SyntheticSkin skin("one", strip(1, 10, 10));
  SkinCache cache;
  weftline_core::SpriteSwitch toggle(cache.get(skin.skin()));
  EXPECT_DEATH(draw(toggle, {0, 0, 10, 10}, at(1.0f)), "skin \"one\" has no frame 1");
}

TEST(SpriteWidgets, PaintOnlyInsideTheirControl) {
  // Opaque frames larger than the control, rotated: the clip keeps them inside.
  const SyntheticSkin knob_skin("big", strip(3, 40, 40), 290, SEVENTH);
  SkinCache cache;
  weftline_core::SpriteKnob knob(cache.get(knob_skin.skin()), 290, SEVENTH);
  const Rect rect{10.5f, 20.25f, 29, 29};
  for (float scale : {1.0f, 1.5f}) {
    Pixmap p = picture_fixture::filled(100, 100, 0xff123456u);
    knob.draw(p, rect, Transform::scale(scale), at(0.1f));
    EXPECT_TRUE(picture_fixture::untouched_outside(p, rect.to_physical(scale), 0xff123456u));
  }
}

}  // namespace
