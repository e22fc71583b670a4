// Shared sprite sets per skin.
#include "weftline_core/skin.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "weftline_core/defect.hpp"

namespace weftline_core {

// Shares skin frames between users: SkinCache keeps one SkinRaster for each Skin object, and that
// holds one EmbeddedRaster per frame. A Skin is recognised by its address and SkinRaster keeps a
// pointer to it, so it must stay in place for as long as they are used. prepare tells the frames
// which scale is wanted, and frame then fetches a picture at a scale.
SkinRaster::SkinRaster(const Skin& skin) : skin_(&skin) {
  frames_.reserve(skin.frames.size());
  for (const Raster& r : skin.frames) frames_.emplace_back(r, Colour{0, 0, 0, 0});
}

void SkinRaster::prepare(float scale) {
  // Comparing bits lets a repeated NaN scale count as unchanged, where == would ask the frames
  // again on each call.
  if (wanted_ && std::bit_cast<uint32_t>(*wanted_) == std::bit_cast<uint32_t>(scale)) return;
  for (EmbeddedRaster& f : frames_) f.want(scale);
  wanted_ = scale;
}

std::shared_ptr<const Pixmap> SkinRaster::frame(std::size_t index, float scale) {
  if (index >= frames_.size()) {
    defect("skin \"" + std::string(skin_->name) + "\" has no frame " + std::to_string(index) +
           " (it has " + std::to_string(frames_.size()) + ")");
  }
  return frames_[index].faceplate(scale);
}

uint64_t SkinRaster::decodes() const noexcept {
  uint64_t n = 0;
  for (const EmbeddedRaster& f : frames_) n += f.decodes();
  return n;
}

std::shared_ptr<SkinRaster> SkinCache::get(const Skin& skin) {
  const auto it = std::find_if(sets_.begin(), sets_.end(),
                               [&](const auto& set) { return &set->skin() == &skin; });
  if (it != sets_.end()) return *it;
  return sets_.emplace_back(std::make_shared<SkinRaster>(skin));
}

}  // namespace weftline_core
