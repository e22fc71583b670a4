// The library boundary: exported symbols, entry initialisation counting and the factory.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "weftline_clap/abi.hpp"
#include "weftline_host/host.hpp"

namespace {

// Checks the built library from outside: the symbol table is read with nm through a shell, and the
// entry is loaded with dlopen so that each test controls init and deinit itself. The factory is
// reachable only while inits outnumber deinits, so tests that need it call init first. This helper
// gathers a command's whole standard output and returns an empty string if the pipe can't be
// opened.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST(PluginLibrary, ExportsOnlyClapEntry) {
  std::istringstream lines(run(std::string("nm -D --defined-only '") + POLYZORBEL_CLAP + "'"));
  std::vector<std::string> names;
  std::string address, type, name;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    // A line counts only if it has all three fields: address, type and name.
    if (fields >> address >> type >> name) names.push_back(name);
  }
  // If nm fails and prints nothing, the list is empty and the comparison fails too.
  EXPECT_EQ(names, std::vector<std::string>{"clap_entry"});
}

// The entry loaded directly, to count init and deinit by hand.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every function at load, so a missing one fails here and not in the middle
    // of a test. RTLD_LOCAL keeps the library's symbols from serving other libraries.
    handle = dlopen(POLYZORBEL_CLAP, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    ASSERT_NE(entry, nullptr);
  }
  void TearDown() override { dlclose(handle); }
  const clap_plugin_factory_t* factory() const {
    return static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  void* handle = nullptr;
  const clap_plugin_entry_t* entry = nullptr;
};

TEST_F(Entry, ReportsClap122) {
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 2u);
  EXPECT_EQ(entry->clap_version.revision, 2u);
}

TEST_F(Entry, FactoryLivesFromFirstInitToLastDeinit) {
  EXPECT_EQ(factory(), nullptr);  // before init
  // The count must stay at 0 here. If it fell to -1, the two inits would bring it only to 1, and
  // the first deinit below would already take the factory away.
  entry->deinit();                // unmatched: nothing happens
  ASSERT_TRUE(entry->init("/ignored"));
  ASSERT_TRUE(entry->init(nullptr));
  EXPECT_NE(factory(), nullptr);
  EXPECT_EQ(entry->get_factory("clap.plugin-factory-x"), nullptr);
  EXPECT_EQ(entry->get_factory(nullptr), nullptr);
  entry->deinit();
  EXPECT_NE(factory(), nullptr);
  entry->deinit();
  EXPECT_EQ(factory(), nullptr);
}

TEST_F(Entry, FactoryDescribesOnePlugin) {
  ASSERT_TRUE(entry->init(""));
  const clap_plugin_factory_t* f = factory();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->get_plugin_count(f), 1u);
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, "labs.ostrel.weftline.zorbel");
  EXPECT_STREQ(d->name, "PolyZorbel");
  EXPECT_STREQ(d->vendor, "Ostrel Labs");
  EXPECT_STREQ(d->version, ZORBEL_VERSION);  // the project's version
  EXPECT_STREQ(d->url, "");
  EXPECT_STREQ(d->manual_url, "");
  EXPECT_STREQ(d->support_url, "");
  EXPECT_STREQ(d->description, "");
  EXPECT_EQ(d->clap_version.minor, 2u);
  std::vector<std::string> features;
  // The feature list has no length; a null pointer ends it.
  for (auto p = d->features; *p; ++p) features.emplace_back(*p);
  EXPECT_EQ(features, (std::vector<std::string>{"instrument", "synthesizer", "stereo"}));

  weftline_host::Host host;
  // Ids must match in full: one character more or one less is refused.
  EXPECT_EQ(f->create_plugin(f, host.clap(), "labs.ostrel.weftline.zorbelx"), nullptr);
  EXPECT_EQ(f->create_plugin(f, host.clap(), "labs.ostrel.weftline.zorbe"), nullptr);
  EXPECT_EQ(f->create_plugin(f, host.clap(), nullptr), nullptr);
  EXPECT_EQ(f->create_plugin(f, nullptr, "labs.ostrel.weftline.zorbel"), nullptr);
  const clap_plugin_t* p = f->create_plugin(f, host.clap(), "labs.ostrel.weftline.zorbel");
  ASSERT_NE(p, nullptr);
  // Compares addresses: the instance points to the very descriptor the factory handed out.
  EXPECT_EQ(p->desc, d);
  p->destroy(p);  // never initialised: destroy must still be clean
  entry->deinit();
}

}  // namespace
