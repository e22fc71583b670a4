// The shared sprite sets of skins: one set of frame pictures per skin, shared by every control that
// uses it, so each frame is decoded once per scale.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "weftline_core/assets.hpp"
#include "weftline_core/layout.hpp"

namespace weftline_core {

class SkinRaster {
 public:
  // One source per frame, in frame order, filled transparent where a frame has no picture.
  explicit SkinRaster(const Skin& skin);

  const Skin& skin() const noexcept { return *skin_; }
  std::size_t frame_count() const noexcept { return frames_.size(); }
  // Before drawing at `scale`: when it differs (bit for bit) from the last one, every frame is
  // asked to prepare for it.
  void prepare(float scale);
  // The frame's picture at `scale`; an index outside the set is a defect of the skin table.
  std::shared_ptr<const Pixmap> frame(std::size_t index, float scale);
  // The decodings made for all frames so far.
  uint64_t decodes() const noexcept;

 private:
  const Skin* skin_;
  std::vector<EmbeddedRaster> frames_;
  std::optional<float> wanted_;
};

// The sprite sets of the skins in use, by skin identity.
class SkinCache {
 public:
  std::shared_ptr<SkinRaster> get(const Skin& skin);
  std::size_t size() const noexcept { return sets_.size(); }

 private:
  std::vector<std::shared_ptr<SkinRaster>> sets_;
};

}  // namespace weftline_core
