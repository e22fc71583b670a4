// The window builder's hand-off: only the thread that asked for the window can build it.
#include <gtest/gtest.h>

#include <thread>

#include "weftline_host_native/window.hpp"

namespace {

// Never reached: the builder fails before it touches the window.
struct NoContext final : weftline_host_native::WindowContext {
  double scale() const override { return 1.0; }
  void request_redraw() override {}
  std::string resize(double, double) override { return {}; }
  void set_cursor(uint8_t) override {}
  std::string start_timer(uint32_t) override { return {}; }
  xcb_connection_t* connection() const override { return nullptr; }
  xcb_window_t window() const override { return 0; }
};

TEST(Handoff, ABuilderOnAnotherThreadFailsWithTheMessage) {
  NoContext context;
  std::string error;
  std::thread other([&] {
    auto built = weftline_host_native::build_handler(context, {});
    if (auto* e = std::get_if<std::string>(&built)) error = *e;
  });
  other.join();
  EXPECT_EQ(error,
            "weftline: the window builder ran on another thread; embedded editors are not "
            "supported on this platform yet");
}

}  // namespace
