// Synthetic skins and rasters for tests: every frame a solid colour (with an optional spot of a
// second colour), so which frame was drawn can be read back from a pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "picture_fixture.hpp"
#include "weftline_core/layout.hpp"

namespace skin_fixture {

using weftline_core::PixelRect;
using weftline_core::Raster;
using weftline_core::RasterVariant;
using weftline_core::Rect;
using weftline_core::Skin;

// Frame i's colour: its index in the red channel, opaque.
constexpr uint32_t frame_colour(std::size_t i) {
  return weftline_core::pixel(uint32_t(i), 100, 200, 255);
}

struct FrameSpec {
  float w = 0;
  float h = 0;
  uint32_t colour = 0;
  Rect spot{};  // logical, drawn in spot_colour
  uint32_t spot_colour = 0;
};

// Rasters with variants at the given scales, each at its own pixel size. Not movable: the spans of
// the rasters point into the object.
class Pictures {
 public:
  Pictures(const std::vector<FrameSpec>& specs, const std::vector<float>& scales,
           uint64_t source = 0) {
    for (const FrameSpec& f : specs) {
      for (float s : scales) {
        const auto px = [&](float v) { return int32_t(std::lround(v * s)); };
        const PixelRect spot{px(f.spot.x), px(f.spot.y), px(f.spot.w), px(f.spot.h)};
        pngs_.push_back(picture_fixture::solid_png(std::max(1, px(f.w)), std::max(1, px(f.h)),
                                                   f.colour, spot, f.spot_colour));
      }
    }
    variants_.resize(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
      for (std::size_t k = 0; k < scales.size(); ++k) {
        variants_[i].push_back({scales[k], pngs_[i * scales.size() + k]});
      }
      rasters_.push_back({source, variants_[i], specs[i].w, specs[i].h});
    }
  }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  std::span<const Raster> rasters() const { return rasters_; }
  const Raster& operator[](std::size_t i) const { return rasters_[i]; }

 private:
  std::vector<std::vector<uint8_t>> pngs_;
  std::vector<std::vector<RasterVariant>> variants_;
  std::vector<Raster> rasters_;
};

// n frames of one size, frame i in frame_colour(i).
inline std::vector<FrameSpec> strip(std::size_t n, float w, float h) {
  std::vector<FrameSpec> specs;
  for (std::size_t i = 0; i < n; ++i) specs.push_back({w, h, frame_colour(i)});
  return specs;
}

class SyntheticSkin {
 public:
  SyntheticSkin(std::string name, const std::vector<FrameSpec>& frames, float sweep = 270,
                float offset = 0, const std::vector<float>& scales = {1.0f})
      : name_(std::move(name)),
        pictures_(frames, scales),
        skin_{name_, pictures_.rasters(), sweep, offset} {}
  const Skin& skin() const { return skin_; }

 private:
  std::string name_;
  Pictures pictures_;
  Skin skin_;
};

}  // namespace skin_fixture
