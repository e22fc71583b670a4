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

  clap_id id(const char* name) const { return *plugin->param_id_by_name(name); }

  std::unique_ptr<weftline_host::Library> library;  // destroyed last
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;
};

// The instance activated for blocks of up to `max_frames` and processing; deactivated afterwards.
class ActivePluginTest : public PluginTest {
 protected:
  ActivePluginTest(double rate, uint32_t max_frames) : rate_(rate), max_frames_(max_frames) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PluginTest::SetUp());
    ASSERT_TRUE(plugin->activate(rate_, 1, max_frames_));
    ASSERT_TRUE(plugin->start_processing());
  }
  void TearDown() override { plugin->deactivate(); }

 private:
  double rate_;
  uint32_t max_frames_;
};
