// The presenter's choice between whole and partial copies, against a frame buffer in memory.
#include "weftline_host_native/present.hpp"

#include <gtest/gtest.h>

namespace {

using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_host_native::Presenter;
using weftline_host_native::Result;
using weftline_host_native::Status;
using weftline_host_native::Surface;

// Records what was presented; keeps or loses the last frame as told.
struct MemorySurface final : Surface {
  std::vector<uint32_t> words;
  // Set to false to act as a buffer whose earlier frame is gone, as after a swap to another
  // buffer.
  bool keeps = true;
  std::vector<std::vector<PixelRect>> presented;
  Status resize(uint32_t w, uint32_t h) override {
    // A marker that no copied pixel can equal: the presenter writes words with a zero top byte, so
    // a word that still reads 0xdeadbeef was not touched.
    words.assign(std::size_t(w) * h, 0xdeadbeef);
    return {};
  }
  Result<Buffer> buffer() override { return Buffer{words, keeps}; }
  Status present(std::span<const PixelRect> damage) override {
    presented.emplace_back(damage.begin(), damage.end());
    return {};
  }
};

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<MemorySurface>();
    // The presenter takes ownership; this pointer lets the tests look into the surface and stays
    // valid as long as the presenter holds it.
    surface = owned.get();
    presenter.emplace(std::move(owned));
    ASSERT_TRUE(presenter->resize(W, H));
    for (auto& p : pixmap.pixels()) p = 0xff000000u | 0x102030;
  }
  bool present(std::vector<PixelRect> rects, bool full, bool partial) {
    auto whole = presenter->present(pixmap, rects, full, partial);
    EXPECT_TRUE(whole) << whole.error();
    return whole && *whole;
  }
  // Buffer words still untouched (0xdeadbeef) inside and outside a rectangle.
  std::pair<int, int> untouched(const PixelRect& r) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < int(H); ++y) {
      for (int x = 0; x < int(W); ++x) {
        // The right and bottom edges are exclusive. For the empty rectangle {0, 0, 0, 0} every
        // word counts as outside, which is how the tests check the whole buffer.
        const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        if (surface->words[std::size_t(y) * W + x] == 0xdeadbeef) ++(in ? inside : outside);
      }
    }
    return {inside, outside};
  }

  static constexpr uint32_t W = 40, H = 30;
  Pixmap pixmap{W, H};
  MemorySurface* surface = nullptr;
  std::optional<Presenter> presenter;
};

TEST(PresenterPixel, DropsAlphaAndKeepsTheColourBytes) {
  EXPECT_EQ(weftline_host_native::to_0rgb(weftline_core::pixel(0x12, 0x34, 0x56, 0xff)),
            0x00123456u);
  // A low alpha leaves the colour as it is: the bytes are neither scaled nor blended.
  EXPECT_EQ(weftline_host_native::to_0rgb(weftline_core::pixel(0x08, 0x10, 0x18, 0x20)),
            0x00081018u);
}

TEST_F(PresenterTest, FullOrNoRectanglesCopyEverything) {
  struct Case {
    std::vector<PixelRect> rects;
    bool full;
  };
  // The full flag wins over a given rectangle, and an empty list means everything even without the
  // flag.
  for (const Case& c : {Case{{{1, 1, 2, 2}}, true}, Case{{}, false}, Case{{}, true}}) {
    // The case before overwrote the markers, so they are put back; otherwise a copy that did
    // nothing would pass.
    surface->words.assign(std::size_t(W) * H, 0xdeadbeef);
    EXPECT_TRUE(present(c.rects, c.full, false));
    EXPECT_EQ(untouched({0, 0, 0, 0}), std::make_pair(0, 0));
    EXPECT_EQ(surface->words[0], 0x102030u);
    EXPECT_EQ(surface->presented.back(), (std::vector<PixelRect>{{0, 0, int(W), int(H)}}));
  }
}

TEST_F(PresenterTest, PartialCopyTouchesOnlyTheRectangles) {
  const PixelRect knob{5, 6, 10, 8};
  EXPECT_FALSE(present({knob, {20, 20, 0, 4}}, false, false));
  // The knob is 10 by 8, so 80 of the 1200 words are written and 1120 keep the marker.
  EXPECT_EQ(untouched(knob), std::make_pair(0, int(W * H) - 80));
  // Empty rectangles are not presented.
  EXPECT_EQ(surface->presented.back(), (std::vector<PixelRect>{knob}));
}

// The two areas differ here: the copy is still partial, so the result is false, but the surface is
// told to show all 40 by 30 pixels.
TEST_F(PresenterTest, PartialCopyOfAnExposedWindowPresentsTheWholeSurface) {
  const PixelRect knob{5, 6, 10, 8};
  EXPECT_FALSE(present({knob}, false, true));
  EXPECT_EQ(untouched(knob).first, 0);
  EXPECT_EQ(surface->presented.back(), (std::vector<PixelRect>{{0, 0, int(W), int(H)}}));
}

// The untouched part of such a buffer is not the last picture, so a request for one rectangle must
// still write every word and return true.
TEST_F(PresenterTest, ABufferThatLostItsFrameForcesAWholeCopy) {
  surface->keeps = false;
  EXPECT_TRUE(present({{5, 6, 10, 8}}, false, false));
  EXPECT_EQ(untouched({0, 0, 0, 0}), std::make_pair(0, 0));
}

}  // namespace
