// The synthesizer created in-process through its own CLAP entry, so that a test can reach the
// editor state behind the ABI. The user preset store lives in a temporary XDG_DATA_HOME, never in
// the tester's home; every instance made is destroyed and the entry released at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "weftline_clap/entry.hpp"
#include "weftline_clap/instance.hpp"
#include "weftline_host/host.hpp"
#include "zorbel/plugin.hpp"

namespace in_process_fixture {

inline const clap_plugin_entry_t ENTRY = weftline_clap::entry_for<zorbel::PLUGIN>();

}  // namespace in_process_fixture

class InProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/pz-in-process-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    data_home = dir;
    if (const char* before = std::getenv("XDG_DATA_HOME")) data_home_before = before;
    setenv("XDG_DATA_HOME", dir, 1);
    ASSERT_TRUE(entry().init(""));
    factory =
        static_cast<const clap_plugin_factory_t*>(entry().get_factory(CLAP_PLUGIN_FACTORY_ID));
    plugin = create();
  }
  void TearDown() override {
    for (const clap_plugin_t* p : plugins) p->destroy(p);
    entry().deinit();
    std::filesystem::remove_all(data_home);
    if (data_home_before) {
      setenv("XDG_DATA_HOME", data_home_before->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  static const clap_plugin_entry_t& entry() { return in_process_fixture::ENTRY; }

  // Another initialised instance, destroyed at the end of the test.
  const clap_plugin_t* create() {
    const clap_plugin_t* p = factory->create_plugin(factory, host.clap(), zorbel::ID);
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    plugins.push_back(p);
    EXPECT_TRUE(p->init(p));
    return p;
  }
  static weftline_clap::MainThread& main(const clap_plugin_t* p) {
    return weftline_clap::Instance::from(p)->main();
  }
  template <class T>
  static const T* extension(const clap_plugin_t* p, const char* id) {
    return static_cast<const T*>(p->get_extension(p, id));
  }

  std::string data_home;
  std::optional<std::string> data_home_before;
  weftline_host::Host host;
  const clap_plugin_factory_t* factory = nullptr;
  std::vector<const clap_plugin_t*> plugins;
  const clap_plugin_t* plugin = nullptr;  // the first instance
};
