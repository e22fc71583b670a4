// Embedded pictures decoded at a scale: variant choice, decoding, resizing and the two-scale cache.
#include "weftline_core/assets.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <utility>

#include "weftline_core/defect.hpp"

namespace weftline_core {
namespace {

// Turns picture descriptions into pixmaps of the exact pixel size a scale calls for. want() merely
// queues the best variant with the store, while picture() answers from a small cache or has make()
// choose, decode and resize one. Store pictures arrive separately: keys are the PNG bytes
// themselves, handed out by take_requests() and answered through insert(). A picture made from the
// store carries the store's generation, so its cache entry stops matching once that number
// changes.
constexpr std::size_t CACHED_SCALES = 2;
constexpr int32_t MAX_PIXELS = 32767;  // the pixmap's limit

// Compares bit patterns, so a NaN scale matches itself and can still hit the cache.
bool same_scale(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// to_chars writes no terminating null, so the string has to end at result.ptr.
std::string scale_text(float scale) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale);
  return std::string(buffer, result.ptr);
}

// The view borrows the bytes; the store copies them into a std::string wherever it keeps a key.
std::string_view as_key(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::shared_ptr<const Pixmap> Store::find(std::span<const uint8_t> key) const {
  const auto it = pictures_.find(as_key(key));
  return it == pictures_.end() ? nullptr : it->second;
}

void Store::request(std::span<const uint8_t> key) {
  if (find(key)) return;
  const std::string_view k = as_key(key);
  if (std::find(requests_.begin(), requests_.end(), k) == requests_.end()) {
    requests_.emplace_back(k);
  }
}

// Leaves the queue empty, so a key taken but not yet inserted can be queued again by a later
// request.
std::vector<std::string> Store::take_requests() { return std::exchange(requests_, {}); }

// Replaces a picture under the same key; holders of the old shared pointer keep the old pixmap
// alive.
void Store::insert(std::span<const uint8_t> key, Pixmap picture) {
  pictures_.insert_or_assign(std::string(as_key(key)),
                             std::make_shared<const Pixmap>(std::move(picture)));
}

int32_t pixel_length(float logical, float scale) noexcept {
  const double v = std::round(double{logical} * double{scale});
  // The negated test sends NaN here too, and a product such as 0.4, which rounds to 0, still gives
  // one pixel.
  if (!(v >= 1.0)) return 1;
  return v >= MAX_PIXELS ? MAX_PIXELS : static_cast<int32_t>(v);
}

void EmbeddedRaster::want(float scale) {
  if (raster_->source != STORE_SOURCE) return;
  // Accepts every variant, so the best one is requested even when the store already holds a lesser
  // one.
  const RasterVariant* v = choose_variant(raster_->variants, scale, [](auto&) { return true; });
  if (v && !STORE.find(v->png)) STORE.request(v->png);
}

const Picture& EmbeddedRaster::picture(float scale) {
  const bool from_store = raster_->source == STORE_SOURCE;
  const auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const Picture& p) {
    return same_scale(p.scale, scale) && (!from_store || p.generation == STORE.generation());
  });
  if (hit != cache_.end()) {
    // Moving the hit to the back keeps the cache in order of use, so the front entry is the one to
    // evict.
    std::rotate(hit, hit + 1, cache_.end());
    return cache_.back();
  }
  // Removes an outdated entry of this scale first, so a scale has at most one entry.
  std::erase_if(cache_, [&](const Picture& p) { return same_scale(p.scale, scale); });
  cache_.push_back(make(scale));
  if (cache_.size() > CACHED_SCALES) cache_.erase(cache_.begin());
  return cache_.back();
}

Picture EmbeddedRaster::make(float scale) {
  const int32_t width = pixel_length(raster_->width, scale);
  const int32_t height = pixel_length(raster_->height, scale);
  Picture out{nullptr, scale, std::nullopt};
  const RasterVariant* chosen = nullptr;
  if (raster_->source == EMBEDDED_SOURCE) {
    chosen = choose_variant(raster_->variants, scale, [](auto&) { return true; });
  } else if (raster_->source == STORE_SOURCE) {
    // Whatever was made while the store lacked the best picture is made again once it moves on.
    out.generation = STORE.generation();
    chosen = choose_variant(raster_->variants, scale,
                            [](const RasterVariant& v) { return STORE.find(v.png) != nullptr; });
  }

  // Without a usable variant the picture is a plain fill of the right size, so callers still get a
  // pixmap.
  if (!chosen) {
    Pixmap filled(width, height);
    auto cr = filled.context();
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    set_colour(cr.get(), fill_);
    cairo_paint(cr.get());
    out.pixmap = std::make_shared<const Pixmap>(std::move(filled));
    return out;
  }

  std::shared_ptr<const Pixmap> decoded;
  if (raster_->source == STORE_SOURCE) {
    decoded = STORE.find(chosen->png);
  } else {
    auto result = decode_png(chosen->png);
    ++decodes_;
    // defect() aborts, so the std::get below runs only on a decoded pixmap.
    if (auto* error = std::get_if<PngError>(&result)) {
      defect("faceplate PNG for scale " + scale_text(chosen->scale) +
             " (embedded) is corrupt: " + error->message);
    }
    decoded = std::make_shared<const Pixmap>(std::move(std::get<Pixmap>(result)));
  }
  if (decoded->width() != width || decoded->height() != height) {
    decoded = std::make_shared<const Pixmap>(resized(*decoded, width, height));
  }
  out.pixmap = std::move(decoded);
  return out;
}

}  // namespace weftline_core
