// Skin rasters: the embedded pictures decoded at the scale the window uses, with the best stored
// variant chosen, resized when no variant matches, and the two most recent scales kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_core/layout.hpp"
#include "weftline_core/raster.hpp"

namespace weftline_core {

// A raster whose variants are decoded here from their PNG bytes.
inline constexpr uint64_t EMBEDDED_SOURCE = 0;
// A raster whose variants' bytes are keys into the decoded-image store.
inline constexpr uint64_t STORE_SOURCE = 1;

// The colour that stands in for a faceplate without any picture.
inline constexpr Colour FACEPLATE_FILL = rgb8(32, 32, 36);

// A decoded picture with the scale it was made for and, when made from the store's pictures, the
// store generation it is valid for.
struct Picture {
  std::shared_ptr<const Pixmap> pixmap;
  float scale = 0.0f;
  std::optional<uint64_t> generation;
};

// Decoded pictures shared by byte key, one store per thread. Whoever fills it takes the requested
// keys, inserts their pictures and then advances the generation, which tells every picture made
// from the store (and every crop cut from one) to be made again.
class Store {
 public:
  std::shared_ptr<const Pixmap> find(std::span<const uint8_t> key) const;
  // Queues a key once until its picture is inserted.
  void request(std::span<const uint8_t> key);
  std::vector<std::string> take_requests();
  void insert(std::span<const uint8_t> key, Pixmap picture);
  void advance() noexcept { ++generation_; }
  uint64_t generation() const noexcept { return generation_; }

 private:
  std::map<std::string, std::shared_ptr<const Pixmap>, std::less<>> pictures_;
  std::vector<std::string> requests_;
  uint64_t generation_ = 0;
};

// The store of the calling thread.
inline thread_local Store STORE;

// A picture source: the faceplate or any other picture at a scale.
class RasterSource {
 public:
  virtual ~RasterSource() = default;
  // The picture's logical size (its pixel size at scale 1).
  virtual std::pair<float, float> size() const = 0;
  // The decoded picture at `scale`, round(size x scale) pixels (at least 1 x 1).
  virtual std::shared_ptr<const Pixmap> faceplate(float scale) = 0;
};

// The variant for `scale` among `variants` (only those for which `usable` holds): the smallest
// scale at or above it, else the largest below it; the first of equal scales.
template <typename Usable>
const RasterVariant* choose_variant(std::span<const RasterVariant> variants, float scale,
                                    Usable usable) {
  const RasterVariant* above = nullptr;
  const RasterVariant* below = nullptr;
  for (const RasterVariant& v : variants) {
    if (!usable(v)) continue;
    if (v.scale >= scale) {
      if (!above || v.scale < above->scale) above = &v;
    } else if (v.scale < scale) {
      if (!below || v.scale > below->scale) below = &v;
    }
  }
  return above ? above : below;
}

// The pixel size of a logical length at a scale: rounded half away from zero, 1 to 32767 pixels.
int32_t pixel_length(float logical, float scale) noexcept;

// The picture source over one constant `Raster`.
class EmbeddedRaster final : public RasterSource {
 public:
  EmbeddedRaster(const Raster& raster, const Colour& fill) : raster_(&raster), fill_(fill) {}

  // Asks for the store-backed variant `scale` would use, when the store lacks it.
  void want(float scale);
  std::pair<float, float> size() const override { return {raster_->width, raster_->height}; }
  std::shared_ptr<const Pixmap> faceplate(float scale) override { return picture(scale).pixmap; }
  // The cached picture for `scale`, made first when needed.
  const Picture& picture(float scale);

  const Raster& raster() const noexcept { return *raster_; }
  // How many PNG decodings this source has made.
  uint64_t decodes() const noexcept { return decodes_; }

 private:
  Picture make(float scale);

  const Raster* raster_;
  Colour fill_;
  std::vector<Picture> cache_;  // at most two, most recently used last
  uint64_t decodes_ = 0;
};

}  // namespace weftline_core
