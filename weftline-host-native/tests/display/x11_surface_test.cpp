// The X11 frame buffer on a real display (Xvfb under scripts/test): shared memory and plain
// put-image give the same pixels, and a partial copy changes only its rectangles.
#include "weftline_host_native/x11_surface.hpp"

#include <gtest/gtest.h>

#include "weftline_host/embed.hpp"

namespace {

using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_host_native::Presenter;
using weftline_host_native::Transfer;

// Ties one XCB connection to a scope. xcb_connect returns an object even when it fails, so the
// destructor can disconnect it either way, and SetUp has to ask xcb_connection_has_error.
struct Connection {
  Connection() : c(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(c); }
  xcb_connection_t* c;
};

// Red follows x, green follows y and blue is the seed, so a pixel from the wrong place or the
// wrong pattern shows up. At (40, 30), seed 1 gives red 25, green 150, blue 1; seed 90 gives red
// 114, green 150, blue 90.
Pixmap pattern(int32_t w, int32_t h, uint32_t seed) {
  Pixmap p(w, h);
  auto px = p.pixels();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      px[std::size_t(y) * w + x] = 0xff000000u | ((uint32_t(x) * 7 + seed) & 0xff) << 16 |
                                   ((uint32_t(y) * 5) & 0xff) << 8 | (seed & 0xff);
    }
  }
  p.mark_dirty();
  return p;
}

class X11SurfaceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xcb_connection_has_error(connection.c))
        << "no X display: run the display tests through scripts/test, which starts Xvfb";
    auto opened = weftline_host::HostWindow::open(W, H, "surface test");
    ASSERT_TRUE(opened) << opened.error();
    window = std::move(*opened);
    auto surface = weftline_host_native::make_x11_surface(connection.c, window->id(), GetParam());
    ASSERT_TRUE(surface) << surface.error();
    presenter.emplace(std::move(*surface));
    ASSERT_TRUE(presenter->resize(W, H));
  }
  // Whether the whole pixmap was copied; a failure fails the test.
  bool present(const Pixmap& pixmap, std::vector<PixelRect> rects, bool full) {
    auto whole = presenter->present(pixmap, rects, full, false);
    EXPECT_TRUE(whole) << whole.error();
    return whole && *whole;
  }
  // The server handles one connection's requests in order, so the reply to the focus query means
  // the copies sent before it have been processed. Without that wait the read back could show the
  // older picture.
  Pixmap shown() {
    xcb_flush(connection.c);
    std::free(xcb_get_input_focus_reply(connection.c, xcb_get_input_focus(connection.c), nullptr));
    window->sync();
    return *window->read_back(window->id());
  }

  static constexpr int32_t W = 300, H = 200;
  // Declared before the presenter: members are destroyed in reverse order, so the surface goes
  // while its connection is still open.
  Connection connection;
  std::unique_ptr<weftline_host::HostWindow> window;
  std::optional<Presenter> presenter;
};

TEST_P(X11SurfaceTest, WholeAndPartialCopiesReachTheWindow) {
  EXPECT_EQ(weftline_host_native::transfer_of(presenter->surface()),
            GetParam() ? Transfer::Shared : Transfer::Plain);
  const Pixmap first = pattern(W, H, 1);
  ASSERT_TRUE(present(first, {}, true));
  Pixmap on_screen = shown();
  // Both extreme corners and one inner point. The mask compares colour only, since the top byte
  // need not survive the trip through the window.
  for (auto [x, y] : {std::pair{0, 0}, {299, 199}, {123, 45}}) {
    EXPECT_EQ(on_screen.at(x, y) & 0xffffff, first.at(x, y) & 0xffffff) << x << "," << y;
  }

  const Pixmap second = pattern(W, H, 90);
  // Covers x 40 to 89 and y 30 to 89, so (89, 89) is the last pixel inside and (90, 30) the first
  // one past the right edge.
  const PixelRect knob{40, 30, 50, 60};
  ASSERT_FALSE(present(second, std::vector{knob}, false));
  on_screen = shown();
  EXPECT_EQ(on_screen.at(40, 30) & 0xffffff, second.at(40, 30) & 0xffffff);
  EXPECT_EQ(on_screen.at(89, 89) & 0xffffff, second.at(89, 89) & 0xffffff);
  EXPECT_EQ(on_screen.at(90, 30) & 0xffffff, first.at(90, 30) & 0xffffff);
  EXPECT_EQ(on_screen.at(10, 10) & 0xffffff, first.at(10, 10) & 0xffffff);
}

INSTANTIATE_TEST_SUITE_P(Transfers, X11SurfaceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shared" : "Plain"; });

}  // namespace
