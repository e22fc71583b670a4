// The embedded artwork: every picture decodes to its size at each stored scale, the skins have
// their frames and angles, every control wears the skin of its kind, and the pictures fit the
// layout (page legends stay in the effect area, no legend lies under a sprite).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <variant>

#include "weftline_core/raster.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/skins.hpp"

namespace zorbel {
namespace {

using weftline_core::Pixmap;
using weftline_core::Raster;
using weftline_core::Skin;

Pixmap decode(std::span<const uint8_t> png) {
  auto result = weftline_core::decode_png(png);
  if (auto* error = std::get_if<weftline_core::PngError>(&result)) {
    ADD_FAILURE() << error->message;
    return Pixmap(1, 1);
  }
  return std::move(std::get<Pixmap>(result));
}

Pixmap at_scale(const Raster& r, std::size_t variant) { return decode(r.variants[variant].png); }

int luminance(uint32_t p) {
  return static_cast<int>((weftline_core::pixel_red(p) * 3 + weftline_core::pixel_green(p) * 6 +
                           weftline_core::pixel_blue(p)) /
                          10);
}

// Every picture of the product with a name for messages.
std::vector<std::pair<std::string, const Raster*>> all_pictures() {
  std::vector<std::pair<std::string, const Raster*>> out{{"faceplate", &FACEPLATE}};
  for (std::size_t p = 0; p < PAGE_GROUPS[0].pages.size(); ++p) {
    out.emplace_back("fx page " + std::to_string(p), &PAGE_GROUPS[0].pages[p]);
  }
  for (const Skin* skin : SKINS) {
    for (std::size_t f = 0; f < skin->frames.size(); ++f) {
      out.emplace_back(std::string(skin->name) + " frame " + std::to_string(f), &skin->frames[f]);
    }
  }
  return out;
}

TEST(Artwork, EveryPictureDecodesToItsSizeAtEachScale) {
  for (const auto& [name, raster] : all_pictures()) {
    ASSERT_EQ(raster->source, 0u) << name;
    ASSERT_EQ(raster->variants.size(), 3u) << name;
    for (std::size_t v = 0; v < 3; ++v) {
      const float scale = raster->variants[v].scale;
      EXPECT_EQ(scale, ART_SCALES[v]) << name;
      const auto png = raster->variants[v].png;
      // 8-bit RGBA: bit depth and colour type of the header chunk.
      ASSERT_GT(png.size(), 26u) << name;
      EXPECT_EQ(png[24], 8) << name;
      EXPECT_EQ(png[25], 6) << name;
      const Pixmap p = decode(png);
      EXPECT_EQ(p.width(), std::lround(raster->width * scale)) << name << " at " << scale;
      EXPECT_EQ(p.height(), std::lround(raster->height * scale)) << name << " at " << scale;
    }
  }
}

TEST(Artwork, PixelSizesOfTheStoredScales) {
  struct Case {
    const Raster* raster;
    int w15, h15, w2, h2;
  };
  const Case cases[] = {
      {&FACEPLATE, 1263, 672, 1684, 896},          {&KNOB.frames[0], 44, 44, 58, 58},
      {&FADER_85.frames[0], 24, 127, 32, 170},     {&FADER_85.frames[2], 24, 14, 32, 19},
      {&SELECTOR_125.frames[0], 24, 187, 32, 249}, {&TOGGLE.frames[0], 26, 53, 34, 70},
      {&BUTTON.frames[0], 20, 20, 26, 26},         {&MOD_MATRIX.frames[0], 90, 33, 120, 44},
      {&TAB_REVERB.frames[3], 123, 21, 164, 28},
  };
  for (const Case& c : cases) {
    const Pixmap p15 = at_scale(*c.raster, 1);
    const Pixmap p2 = at_scale(*c.raster, 2);
    EXPECT_EQ(p15.width(), c.w15);
    EXPECT_EQ(p15.height(), c.h15);
    EXPECT_EQ(p2.width(), c.w2);
    EXPECT_EQ(p2.height(), c.h2);
  }
}

TEST(Artwork, SkinsHaveTheirFramesAndAngles) {
  struct Case {
    const Skin* skin;
    std::string_view name;
    std::size_t frames;
    float sweep, offset;
  };
  const Case cases[] = {
      {&KNOB, "knob", 52, 290.0f, 360.0f / 7.0f},
      {&FADER_85, "fader_85", 3, 270.0f, 0.0f},
      {&SELECTOR_85, "selector_85", 2, 270.0f, 0.0f},
      {&SELECTOR_125, "selector_125", 2, 270.0f, 0.0f},
      {&TOGGLE, "toggle", 2, 270.0f, 0.0f},
      {&TOGGLE_3WAY, "toggle_3way", 3, 270.0f, 0.0f},
      {&BUTTON, "button", 2, 270.0f, 0.0f},
      {&MOD_MATRIX, "mod_matrix", 2, 270.0f, 0.0f},
      {&TAB_CHORUS, "tab_chorus", 4, 270.0f, 0.0f},
      {&TAB_DELAY, "tab_delay", 4, 270.0f, 0.0f},
      {&TAB_REVERB, "tab_reverb", 4, 270.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.skin->name, c.name);
    EXPECT_EQ(c.skin->frames.size(), c.frames) << c.name;
    EXPECT_FLOAT_EQ(c.skin->sweep, c.sweep) << c.name;
    EXPECT_NEAR(c.skin->offset, c.offset, 1e-4) << c.name;
  }
  EXPECT_NEAR(KNOB.offset, 51.42857f, 1e-4);
}

TEST(Artwork, EachControlWearsTheSkinOfTheFaceplateTable) {
  std::map<std::string, std::string_view> skin_of;
  for (const char* id : {"selector.scale", "selector.wave", "selector.select"}) {
    skin_of[id] = "selector_125";
  }
  for (const char* id : {"selector.width", "selector.dist"}) skin_of[id] = "selector_85";
  for (const char* id : {"balance", "vco2", "high_pass", "low_pass", "attack", "decay",
                         "vibrato_speed", "vibrato_depth", "repeat_speed", "glide_time"}) {
    skin_of[std::string("fader.") + id] = "fader_85";
  }
  for (const char* id :
       {"effect",          "stop",     "sustain",    "long",        "vibrato",  "delay",
        "cutoff",          "repeat",   "portamento", "bender",      "mode",     "legato",
        "limit",           "fix",      "chorus_on",  "chorus_mode", "delay_on", "delay_sync",
        "delay_ping_pong", "reverb_on"}) {
    skin_of[std::string("toggle.") + id] = "toggle";
  }
  skin_of["toggle.tuning"] = "toggle_3way";
  for (const char* id :
       {"fine",           "reso",           "env",           "detune",      "spread",
        "phase",          "gain",           "trim",          "chorus_rate", "chorus_depth",
        "chorus_drift",   "chorus_hiss",    "chorus_ripple", "chorus_mix",  "delay_time",
        "delay_feedback", "delay_colour",   "delay_mix",     "reverb_size", "reverb_decay",
        "reverb_damp",    "reverb_low_cut", "reverb_mix"}) {
    skin_of[std::string("knob.") + id] = "knob";
  }
  skin_of["button.sync"] = "button";
  skin_of["button.matrix"] = "mod_matrix";
  skin_of["tab.fx_0"] = "tab_chorus";
  skin_of["tab.fx_1"] = "tab_delay";
  skin_of["tab.fx_2"] = "tab_reverb";
  ASSERT_EQ(skin_of.size(), 64u);

  std::size_t skinned = 0;
  for (const auto& c : CONTROLS) {
    const auto it = skin_of.find(c.svg_id());
    if (it == skin_of.end()) {
      EXPECT_EQ(c.skin, nullptr) << c.svg_id() << " is drawn by code";
      continue;
    }
    ASSERT_NE(c.skin, nullptr) << c.svg_id();
    EXPECT_EQ(c.skin->name, it->second) << c.svg_id();
    ++skinned;
  }
  EXPECT_EQ(skinned, skin_of.size());
}

// The page pictures are the faceplate with their page's legends: outside the group's area they
// must match it exactly, or the cut would show a seam; inside they must differ.
TEST(Artwork, EffectPagesDifferFromTheFaceplateOnlyInTheirArea) {
  const auto& group = PAGE_GROUPS[0];
  for (std::size_t v = 0; v < 3; ++v) {
    const Pixmap plate = at_scale(FACEPLATE, v);
    const weftline_core::PixelRect area = group.rect.to_physical(FACEPLATE.variants[v].scale);
    for (std::size_t page = 0; page < group.pages.size(); ++page) {
      const Pixmap pic = at_scale(group.pages[page], v);
      std::size_t outside = 0;
      std::size_t inside = 0;
      for (int32_t y = 0; y < plate.height(); ++y) {
        for (int32_t x = 0; x < plate.width(); ++x) {
          if (plate.at(x, y) == pic.at(x, y)) continue;
          const bool in = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
          ++(in ? inside : outside);
        }
      }
      EXPECT_EQ(outside, 0u) << "page " << page << " at variant " << v;
      EXPECT_GT(inside, 200u) << "page " << page << " at variant " << v;
    }
  }
}

// Sprites are drawn over the faceplate: a legend or tick under a control's opaque pixels would be
// hidden or show through as clutter. Knobs are checked against their cap, the rest against their
// whole rectangle (faders' caps and toggles' levers travel across it).
TEST(Artwork, NoLegendLiesUnderASprite) {
  const Pixmap plate = at_scale(FACEPLATE, 0);
  Pixmap cap_cover(29, 29);
  for (std::size_t f = 1; f < KNOB.frames.size(); ++f) {
    const Pixmap cap = at_scale(KNOB.frames[f], 0);
    for (int32_t y = 0; y < 29; ++y) {
      for (int32_t x = 0; x < 29; ++x) {
        if (weftline_core::pixel_alpha(cap.at(x, y)) >= 64) cap_cover.pixels()[y * 29 + x] = 1;
      }
    }
  }
  for (const auto& c : CONTROLS) {
    if (c.skin == nullptr || c.page) continue;
    const auto r = c.rect.to_physical(1.0f);
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      for (int32_t x = r.x; x < r.x + r.w; ++x) {
        if (c.skin == &KNOB) {
          const int32_t kx = x - static_cast<int32_t>(std::lround(c.rect.x));
          const int32_t ky = y - static_cast<int32_t>(std::lround(c.rect.y));
          if (kx < 0 || ky < 0 || kx >= 29 || ky >= 29 || cap_cover.at(kx, ky) == 0) continue;
        }
        EXPECT_LT(luminance(plate.at(x, y)), 120) << c.svg_id() << " at " << x << ", " << y;
      }
    }
  }
}

// The cap's 51 frames span one seventh of a turn: stepping past the last frame lands on the
// first, so the last and the first differ no more than any two neighbours do.
TEST(Artwork, KnobCapTurnsSeamlessly) {
  auto distance = [](const Pixmap& a, const Pixmap& b) {
    long sum = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
      for (int32_t x = 0; x < a.width(); ++x) {
        sum += std::abs(luminance(a.at(x, y)) - luminance(b.at(x, y)));
      }
    }
    return sum;
  };
  for (std::size_t v = 0; v < 3; ++v) {
    long largest_step = 0;
    for (std::size_t f = 1; f + 1 < KNOB.frames.size(); ++f) {
      largest_step = std::max(
          largest_step, distance(at_scale(KNOB.frames[f], v), at_scale(KNOB.frames[f + 1], v)));
    }
    EXPECT_GT(largest_step, 0) << "the cap turns";
    const long wrap = distance(at_scale(KNOB.frames.back(), v), at_scale(KNOB.frames[1], v));
    EXPECT_LE(wrap, largest_step * 3 / 2) << "variant " << v;
  }
}

// The pointer layer is mostly transparent, pointing straight up from the centre.
TEST(Artwork, KnobPointerPointsUp) {
  const Pixmap p = at_scale(KNOB.frames[0], 2);  // 58 x 58
  std::size_t opaque = 0;
  for (uint32_t px : p.pixels()) opaque += weftline_core::pixel_alpha(px) > 0 ? 1 : 0;
  EXPECT_LT(opaque, p.pixels().size() / 10);
  EXPECT_GT(weftline_core::pixel_alpha(p.at(29, 16)), 200u);  // above the centre
  EXPECT_EQ(weftline_core::pixel_alpha(p.at(29, 42)), 0u);    // below it
  EXPECT_EQ(weftline_core::pixel_alpha(p.at(16, 29)), 0u);    // beside it
}

// Switch frames differ where they should: a tab's "on" lights its lamp at the right end only.
TEST(Artwork, TabLampShowsTheSwitch) {
  const Pixmap off = at_scale(TAB_DELAY.frames[0], 0);
  const Pixmap on = at_scale(TAB_DELAY.frames[1], 0);
  for (int32_t y = 0; y < off.height(); ++y) {
    for (int32_t x = 0; x < off.width() - 14; ++x) {
      EXPECT_EQ(off.at(x, y), on.at(x, y)) << x << ", " << y;
    }
  }
  EXPECT_GT(weftline_core::pixel_red(on.at(off.width() - 8, 7)),
            weftline_core::pixel_red(off.at(off.width() - 8, 7)) + 60);
}

}  // namespace
}  // namespace zorbel
