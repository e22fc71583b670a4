// Skin rasters: variant choice, resizing, the two-scale cache, fills, corrupt pictures and the
// store-backed variants.
#include "weftline_core/assets.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "skin_fixture.hpp"
#include "weftline_core/skin.hpp"

namespace {

using skin_fixture::FrameSpec;
using skin_fixture::Pictures;
using weftline_core::EmbeddedRaster;
using weftline_core::Picture;
using weftline_core::Raster;
using weftline_core::RasterVariant;

// Checks how a raster source turns a requested scale into a picture: which variant it picks, what
// size comes out, how often it decodes and what it shows when there is nothing to decode. Each
// variant is a solid picture in its own colour, so one pixel from the result tells which variant
// it was made from. The last test swaps embedded bytes for the global store, where a picture has
// to be requested, inserted and followed by a new generation before it replaces the fill.
constexpr uint32_t AT_1 = weftline_core::pixel(255, 0, 0, 255);
constexpr uint32_t AT_15 = weftline_core::pixel(0, 255, 0, 255);
constexpr uint32_t AT_2 = weftline_core::pixel(0, 0, 255, 255);

// The faceplate at 1, 1.5 and 2, each variant in its own colour.
class FaceplateTest : public ::testing::Test {
 protected:
  FaceplateTest() {
    for (auto [scale, colour] : {std::pair{1.0f, AT_1}, {1.5f, AT_15}, {2.0f, AT_2}}) {
      pngs.push_back(picture_fixture::solid_png(weftline_core::pixel_length(842, scale),
                                                weftline_core::pixel_length(448, scale), colour));
    }
    // Gives scales 1, 1.5 and 2 for i = 0, 1 and 2, matching the order in which the pictures were
    // pushed above.
    for (std::size_t i = 0; i < 3; ++i) variants.push_back({1.0f + 0.5f * i, pngs[i]});
  }
  Raster raster() const { return {0, variants, 842, 448}; }

  std::vector<std::vector<uint8_t>> pngs;
  std::vector<RasterVariant> variants;
};

TEST_F(FaceplateTest, ChoosesTheNextVariantUpAndResizes) {
  const Raster r = raster();
  EmbeddedRaster source(r, weftline_core::FACEPLATE_FILL);
  struct Case {
    float scale;
    int32_t w, h;
    uint32_t colour;
  };
  // At 1.25 the width is 842 * 1.25 = 1052.5, rounded up to 1053, and the 1.5 variant is scaled
  // down to it. At 3 nothing is large enough, so the 2 variant is scaled up.
  for (const Case& c :
       {Case{1.0f, 842, 448, AT_1}, Case{1.25f, 1053, 560, AT_15}, Case{1.5f, 1263, 672, AT_15},
        Case{2.0f, 1684, 896, AT_2}, Case{3.0f, 2526, 1344, AT_2}, Case{0.5f, 421, 224, AT_1}}) {
    const auto p = source.faceplate(c.scale);
    EXPECT_EQ(p->width(), c.w) << c.scale;
    EXPECT_EQ(p->height(), c.h) << c.scale;
    EXPECT_EQ(p->at(c.w / 2, c.h / 2), c.colour) << c.scale;
  }
}

TEST_F(FaceplateTest, KeepsTheTwoMostRecentScales) {
  const Raster r = raster();
  EmbeddedRaster a(r, weftline_core::FACEPLATE_FILL);
  // The third request finds scale 1 still cached, so three calls cost two decodes.
  for (float s : {1.0f, 2.0f, 1.0f}) a.faceplate(s);
  EXPECT_EQ(a.decodes(), 2u);
  EmbeddedRaster b(r, weftline_core::FACEPLATE_FILL);
  // Scale 1.5 pushes out scale 1, the older of the two cached, so the last request decodes again:
  // four calls, four decodes.
  for (float s : {1.0f, 2.0f, 1.5f, 1.0f}) b.faceplate(s);
  EXPECT_EQ(b.decodes(), 4u);
  // The same picture comes back while cached.
  EXPECT_EQ(b.faceplate(1.0f).get(), b.faceplate(1.0f).get());
}

TEST(VariantChoice, SmallestAtOrAboveElseLargestBelowFirstOfEquals) {
  const std::vector<uint8_t> none;
  // Deliberately unsorted, with 1.5 twice, so the choice cannot lean on the order of the list
  // except to settle equals.
  const std::vector<RasterVariant> v = {{2.0f, none}, {1.0f, none}, {1.5f, none}, {1.5f, none}};
  // The predicate accepts every variant, and subtracting v.data() turns the returned pointer into
  // an index.
  const auto pick = [&](float s) {
    return weftline_core::choose_variant(std::span(v), s, [](auto&) { return true; }) - v.data();
  };
  EXPECT_EQ(pick(1.25f), 2);
  EXPECT_EQ(pick(1.5f), 2);
  // All variants are at or above 0.1, so the smallest, 1.0 at index 1, wins.
  EXPECT_EQ(pick(0.1f), 1);
  // None reaches 9, so the largest, 2.0 at index 0, is used.
  EXPECT_EQ(pick(9.0f), 0);
  // NaN compares false with every scale, and the expected answer is no variant at all rather than
  // an arbitrary one.
  EXPECT_EQ(weftline_core::choose_variant(std::span(v), std::numeric_limits<float>::quiet_NaN(),
                                          [](auto&) { return true; }),
            nullptr);
}

TEST(EmbeddedRaster, WithoutVariantsFillsTheSize) {
  const Raster empty{0, {}, 100, 50.4f};
  EmbeddedRaster source(empty, weftline_core::FACEPLATE_FILL);
  const auto p = source.faceplate(1.5f);
  EXPECT_EQ(p->width(), 150);
  // 50.4 * 1.5 = 75.6, rounded to 76.
  EXPECT_EQ(p->height(), 76);
  EXPECT_EQ(p->at(75, 40), weftline_core::pixel(32, 32, 36, 255));
  EXPECT_EQ(source.decodes(), 0u);
  // Sizes stay within a pixmap's range whatever the scale.
  EXPECT_EQ(source.faceplate(std::numeric_limits<float>::quiet_NaN())->width(), 1);
  EXPECT_EQ(source.faceplate(-2.0f)->width(), 1);
  // 842 * 1e9 is far beyond the limit and stops at 32767.
  EXPECT_EQ(weftline_core::pixel_length(842, 1e9f), 32767);
}

TEST(EmbeddedRaster, CorruptPictureIsADefect) {
  const std::vector<uint8_t> bad = {0x89, 'P', 'N', 'G', 1, 2, 3};
  const std::vector<RasterVariant> v = {{1.5f, bad}};
  const Raster r{0, v, 10, 10};
  EmbeddedRaster source(r, {});
  // The message names the scale of the chosen variant, 1.5, not the requested 1. The parentheses
  // are escaped because the expected text is a regular expression.
  EXPECT_DEATH(source.faceplate(1.0f), "faceplate PNG for scale 1.5 \\(embedded\\) is corrupt: ");
}

// Store-backed pictures are used once the store holds them and made again when it moves on.
TEST(EmbeddedRaster, StoreBackedVariantsFollowTheStore) {
  weftline_core::Store& store = weftline_core::STORE;
  const Pictures pictures({{10, 10, AT_1}}, {1.0f, 2.0f}, weftline_core::STORE_SOURCE);
  EmbeddedRaster source(pictures[0], {0, 0, 0, 1});
  source.want(2.0f);
  // Taking the requests also empties the queue, which the final check depends on.
  const auto requests = store.take_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].size(), pictures[0].variants[1].png.size());
  // Not there yet: the fill stands in.
  EXPECT_EQ(source.faceplate(2.0f)->at(5, 5), weftline_core::pixel(0, 0, 0, 255));
  // 20 by 20 is the 10 by 10 picture at scale 2, the size expected of that variant.
  store.insert(pictures[0].variants[1].png, picture_fixture::filled(20, 20, AT_2));
  // Cached until the store's generation moves.
  EXPECT_EQ(source.faceplate(2.0f)->at(5, 5), weftline_core::pixel(0, 0, 0, 255));
  // Inserting alone leaves the cached fill in place; moving the generation makes the next call
  // build the picture anew.
  store.advance();
  const Picture& made = source.picture(2.0f);
  EXPECT_EQ(made.pixmap->at(5, 5), AT_2);
  EXPECT_EQ(made.generation, store.generation());
  // The pixels came from the store, so nothing was decoded here.
  EXPECT_EQ(source.decodes(), 0u);
  // Asking again does not queue what the store holds.
  source.want(2.0f);
  EXPECT_TRUE(store.take_requests().empty());
}

}  // namespace
