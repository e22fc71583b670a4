// The built PolyZorbel.clap loaded through the project's host, one initialised instance per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "weftline_host/plugin.hpp"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = weftline_host::Library::open(POLYZORBEL_CLAP);
    ASSERT_TRUE(lib) << lib.error();
    library = std::move(*lib);
    plugin = create();
    ASSERT_TRUE(plugin->init());
  }

  std::unique_ptr<weftline_host::Plugin> create() {
    auto created = weftline_host::Plugin::create(*library, host);
    EXPECT_TRUE(created) << created.error();
    return created ? std::move(*created) : nullptr;
  }

  std::unique_ptr<weftline_host::Library> library;  // destroyed last
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;
};
