// The built PolyZorbel.clap with its editor embedded in a real top-level window on the X display
// (Xvfb under scripts/test). Without a display every test fails saying so.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "weftline_host/embed.hpp"
#include "weftline_host/plugin.hpp"

// Xvfb can refuse a handshake for a moment after a burst of connections: a few tries.
inline bool display_reachable() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline constexpr const char* NO_DISPLAY =
    "no X display: these tests open real windows; run them through scripts/test, which starts "
    "Xvfb, or set DISPLAY";

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_reachable()) << NO_DISPLAY;
    auto lib = weftline_host::Library::open(POLYZORBEL_CLAP);
    ASSERT_TRUE(lib) << lib.error();
    library = std::move(*lib);
    plugin = create(host);
    ASSERT_TRUE(plugin->init());
    gui = plugin->gui();
    ASSERT_NE(gui, nullptr);
  }

  std::unique_ptr<weftline_host::Plugin> create(weftline_host::Host& h) {
    auto created = weftline_host::Plugin::create(*library, h);
    EXPECT_TRUE(created) << created.error();
    return created ? std::move(*created) : nullptr;
  }

  static std::unique_ptr<weftline_host::HostWindow> parent(uint32_t width = 1700,
                                                           uint32_t height = 900) {
    auto opened = weftline_host::HostWindow::open(width, height, "weftline test host");
    EXPECT_TRUE(opened) << opened.error();
    return opened ? std::move(*opened) : nullptr;
  }

  bool set_parent(const weftline_host::Plugin& p, const weftline_host::HostWindow& window) {
    const clap_window_t w = window.clap();
    return p.gui()->set_parent(p.clap(), &w);
  }

  // A new initialised instance at `scale` with its editor open in a new parent window.
  struct Opened {
    std::unique_ptr<weftline_host::Plugin> instance;
    std::unique_ptr<weftline_host::HostWindow> window;
  };
  void open_at_scale(double scale, Opened& out) {
    out.instance = create(host);
    ASSERT_TRUE(out.instance->init());
    ASSERT_TRUE(gui->set_scale(out.instance->clap(), scale));
    out.window = parent();
    ASSERT_TRUE(set_parent(*out.instance, *out.window));
  }

  // The editor's child window inside `window` (the only child).
  static xcb_window_t editor_of(const weftline_host::HostWindow& window) {
    const auto children = window.children();
    return children.size() == 1 ? children.front() : XCB_NONE;
  }

  std::unique_ptr<weftline_host::Library> library;  // destroyed last
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;
  const clap_plugin_gui_t* gui = nullptr;
};
