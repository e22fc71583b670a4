// The shell on a real display (Xvfb under scripts/test): an error the server sends back for one of
// the window's requests reaches the window's error report, and a refused request repeated every
// frame reports only a few times.
#include "weftline_host_native/shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "weftline_host/embed.hpp"

namespace {

using weftline_host_native::ButtonPressed;
using weftline_host_native::ChildWindowOptions;
using weftline_host_native::EventStatus;
using weftline_host_native::ShellEvent;
using weftline_host_native::ShellWindow;
using weftline_host_native::SizeReport;
using weftline_host_native::Status;
using weftline_host_native::WindowContext;
using weftline_host_native::WindowHandler;
using weftline_host_native::X_ERROR_REPORTS;

// Maps a window that does not exist each time the timer runs: an unchecked request the server
// refuses with BadWindow. The round trip after it has the error queued for the next dispatch.
class RefusedRequests final : public WindowHandler {
 public:
  explicit RefusedRequests(WindowContext& context) : context_(context) {}
  Status draw() override { return {}; }
  void damage() override {}
  Status resized(const SizeReport&) override { return {}; }
  EventStatus event(const ShellEvent&) override { return EventStatus::Ignored; }
  void timer(double) override {
    xcb_connection_t* c = context_.connection();
    xcb_map_window(c, NO_SUCH_WINDOW);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  static constexpr xcb_window_t NO_SUCH_WINDOW = 0x1;

 private:
  WindowContext& context_;
};

struct ShellErrors : ::testing::Test {
  void SetUp() override {
    auto opened = weftline_host::HostWindow::open(200, 100, "shell test");
    ASSERT_TRUE(opened) << opened.error() << " (run the display tests through scripts/test)";
    host = std::move(*opened);
  }

  // Opens the child with `report` and makes it send `refused` bad requests.
  std::unique_ptr<ShellWindow> run(int refused, weftline_host_native::ErrorReport report) {
    ChildWindowOptions options;
    options.parent = host->id();
    options.title = "errors";
    options.logical_width = 100;
    options.logical_height = 50;
    options.x_error = std::move(report);
    auto shell = ShellWindow::open_child(
        options,
        [](WindowContext& context) -> weftline_host_native::Result<std::unique_ptr<WindowHandler>> {
          if (Status started = context.start_timer(1000); !started) {
            return weftline_model::Error{started.error()};
          }
          return std::unique_ptr<WindowHandler>(std::make_unique<RefusedRequests>(context));
        });
    EXPECT_TRUE(shell) << shell.error();
    if (!shell) return nullptr;
    for (int i = 0; i < refused; ++i) {
      (*shell)->run_timer(0.0);
      (*shell)->dispatch();
    }
    return std::move(*shell);
  }

  std::unique_ptr<weftline_host::HostWindow> host;
};

TEST_F(ShellErrors, ARefusedRequestIsReportedWithItsErrorAndRequest) {
  std::vector<std::string> reports;
  const auto shell = run(1, [&](const std::string& m) { reports.push_back(m); });
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->x_errors(), 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("X error BadWindow for request 8.0 on 0x1"), std::string::npos)
      << reports[0];
}

TEST_F(ShellErrors, ARepeatedErrorIsCountedButReportedOnlyAFewTimes) {
  std::vector<std::string> reports;
  const auto shell = run(3 * X_ERROR_REPORTS, [&](const std::string& m) { reports.push_back(m); });
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->x_errors(), 3 * X_ERROR_REPORTS);
  ASSERT_EQ(reports.size(), std::size_t(X_ERROR_REPORTS));
  EXPECT_NE(reports.back().find("further X errors are not reported"), std::string::npos);
}

TEST_F(ShellErrors, WithoutAReportErrorsAreOnlyCounted) {
  const auto shell = run(2, nullptr);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->x_errors(), 2);
}

}  // namespace
