// Pixmaps, transforms and PNG round trips.
#include <gtest/gtest.h>

#include <cmath>

#include "weftline_core/raster.hpp"

namespace {

using weftline_core::Pixmap;
using weftline_core::Transform;

TEST(Transform, ComposesInOrder) {
  // translate then scale: (1, 1) -> (3, 1) -> (6, 2)
  const Transform t = Transform::translate(2, 0).then(Transform::scale(2));
  cairo_matrix_t m = t.matrix();
  double x = 1, y = 1;
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_DOUBLE_EQ(x, 6);
  EXPECT_DOUBLE_EQ(y, 2);
  // The device scale leaves the translation out: only the factor 2 counts.
  EXPECT_DOUBLE_EQ(t.device_scale(), 2);
}

TEST(Transform, RotatesClockwiseAboutAPoint) {
  // The point lies at offset (0, -10) from the centre, and a quarter turn takes that to (10, 0),
  // hence (20, 10). The tolerance covers the sine and cosine rounding.
  const Transform r = Transform::rotate_about(90, 10, 10);
  cairo_matrix_t m = r.matrix();
  double x = 10, y = 0;  // straight up from the centre
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_NEAR(x, 20, 1e-9);  // ends straight right: clockwise on a y-down screen
  EXPECT_NEAR(y, 10, 1e-9);
}

TEST(Pixmap, StartsTransparentWithPackedRows) {
  Pixmap p(7, 3);
  // 7 * 3 = 21 shows that rows follow each other without padding, so the last pixel is 2 * 7 + 6 =
  // 20.
  EXPECT_EQ(p.pixels().size(), 21u);
  for (uint32_t px : p.pixels()) EXPECT_EQ(px, 0u);
  p.row(2)[6] = weftline_core::pixel(1, 2, 3, 4);
  EXPECT_EQ(p.at(6, 2), 0x04010203u);
}

TEST(Png, RoundTripKeepsPremultipliedPixels) {
  Pixmap p(4, 2);
  {
    auto cr = p.context();
    // Half-transparent colour is the telling case: the pixmap holds premultiplied channels, red
    // about 128 rather than 255, while PNG stores them unmultiplied, so the values are converted
    // both ways.
    cairo_set_source_rgba(cr.get(), 1, 0.5, 0, 0.5);
    cairo_rectangle(cr.get(), 0, 0, 2, 2);
    cairo_fill(cr.get());
  }
  const std::string path = testing::TempDir() + "/raster_round_trip.png";
  ASSERT_EQ(weftline_core::write_png(p, path), "");
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(1 << 16);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  auto decoded = weftline_core::decode_png(bytes);
  ASSERT_TRUE(std::holds_alternative<Pixmap>(decoded));
  const Pixmap& q = std::get<Pixmap>(decoded);
  ASSERT_EQ(q.width(), 4);
  ASSERT_EQ(q.height(), 2);
  EXPECT_EQ(q.at(0, 0), p.at(0, 0));
  EXPECT_EQ(q.at(3, 1), 0u);
}

TEST(Png, CorruptBytesGiveAnError) {
  // The first four bytes match the PNG signature, then the data departs from it and ends short of
  // its eight bytes.
  const std::vector<uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
  auto decoded = weftline_core::decode_png(garbage);
  ASSERT_TRUE(std::holds_alternative<weftline_core::PngError>(decoded));
  EXPECT_FALSE(std::get<weftline_core::PngError>(decoded).message.empty());
}

TEST(Resized, StretchesToTheGivenSize) {
  Pixmap p(2, 2);
  for (auto& px : p.pixels()) px = 0xff808080u;
  p.mark_dirty();
  const Pixmap big = weftline_core::resized(p, 5, 3);
  EXPECT_EQ(big.width(), 5);
  EXPECT_EQ(big.height(), 3);
  // This is the last column and row, where a filter that mixed in transparent surroundings would
  // lower the alpha.
  EXPECT_EQ(big.at(4, 2), 0xff808080u);  // an even picture stays even, edges included
}

}  // namespace
