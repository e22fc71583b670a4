// The preset discovery factory as a host's indexer sees it through the built plug-in: the factory
// presets inside the plug-in and a user preset directory crawled file by file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "weftline_host/indexer.hpp"
#include "zorbel/factory.hpp"

namespace {

namespace fs = std::filesystem;
using weftline_host::IndexedPreset;
using weftline_host::PresetIndex;

// The built plug-in with XDG_DATA_HOME pointing at a directory of the test's own.
class DiscoveryTest : public ::testing::Test {
 protected:
  // Process id and test name make the directory unique, so tests running in parallel do not see
  // each other's files; remove_all clears what an earlier run with the same name may have left.
  void SetUp() override {
    data = fs::temp_directory_path() /
           ("pz-discovery-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data);
    root = data / "Poly-Zorbel" / "presets";
    fs::create_directories(root);
    // HOME is saved as well, since one test unsets both. A variable that was not set gets no
    // entry, and TearDown reads the absence as "unset it again".
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      if (const char* v = std::getenv(name)) saved[name] = v;
    }
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto lib = weftline_host::Library::open(POLYZORBEL_CLAP);
    ASSERT_TRUE(lib) << lib.error();
    library = std::move(*lib);
  }
  void TearDown() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      if (saved.count(name))
        ::setenv(name, saved[name].c_str(), 1);
      else
        ::unsetenv(name);
    }
    fs::remove_all(data);
  }
  // A failed crawl is recorded as a test failure and yields an empty index, so callers can use the
  // result without checking it.
  PresetIndex index() const {
    auto result = weftline_host::index_presets(*library);
    EXPECT_TRUE(result) << result.error();
    return result ? std::move(result).value() : PresetIndex{};
  }
  // The stream is a temporary: it is flushed and closed at the end of the statement, before the
  // plug-in can read the file. Binary mode keeps the bytes as given, which the malformed texts
  // rely on.
  static void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // The pointers lead into ix.presets, so the index must outlive them. Factory presets have no
  // file, and an empty optional equals no string, so they are never picked.
  static std::vector<const IndexedPreset*> in_file(const PresetIndex& ix, const fs::path& file) {
    std::vector<const IndexedPreset*> out;
    for (const auto& p : ix.presets) {
      if (p.file == file.string()) out.push_back(&p);
    }
    return out;
  }

  fs::path data, root;
  std::map<std::string, std::string> saved;
  std::unique_ptr<weftline_host::Library> library;
};

TEST_F(DiscoveryTest, DeclaresBothFileTypesAndBothLocations) {
  const PresetIndex ix = index();
  ASSERT_EQ(ix.file_types.size(), 2u);
  EXPECT_EQ(ix.file_types[0].extension, "preset");
  EXPECT_EQ(ix.file_types[1].extension, "presetbank");
  ASSERT_EQ(ix.locations.size(), 2u);
  EXPECT_EQ(ix.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
  EXPECT_EQ(ix.locations[0].flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
  EXPECT_FALSE(ix.locations[0].location);
  EXPECT_EQ(ix.locations[1].kind, CLAP_PRESET_DISCOVERY_LOCATION_FILE);
  EXPECT_EQ(ix.locations[1].flags, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
  EXPECT_EQ(ix.locations[1].location, root.string());
  // The draft id reaches the same factory.
  const auto& entry = library->entry();
  EXPECT_NE(entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID), nullptr);
  EXPECT_EQ(entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT),
            entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
}

// SetUp has already opened the library, so this works because the environment is consulted while
// indexing, not at loading. HOME has to go too: by the XDG convention the data directory falls
// back to a path below it. TearDown restores both.
TEST_F(DiscoveryTest, WithoutAUserDirectoryOnlyThePluginLocation) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  const PresetIndex ix = index();
  ASSERT_EQ(ix.locations.size(), 1u);
  EXPECT_EQ(ix.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
  EXPECT_EQ(ix.presets.size(), zorbel::FACTORY_COUNT);
}

TEST_F(DiscoveryTest, EveryFactoryPresetArrivesWithKeyCategoryAndCreator) {
  const PresetIndex ix = index();
  std::vector<const IndexedPreset*> factory;
  for (const auto& p : ix.presets) {
    if (p.location_kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) factory.push_back(&p);
  }
  // Fatal on a mismatch, because the loop below pairs the entries by position and would run past
  // the end of the table. It also fixes the order: presets must arrive as the table lists them.
  ASSERT_EQ(factory.size(), zorbel::FACTORY_COUNT);
  for (std::size_t i = 0; i < factory.size(); ++i) {
    const auto& f = zorbel::FACTORY_PRESETS[i];
    const IndexedPreset& p = *factory[i];
    EXPECT_EQ(p.name, f.name);
    // The key is category, slash, name, the form in which preset_load_test.cpp passes it back:
    // "Bass" and "Eerie Muffin" give "Bass/Eerie Muffin".
    EXPECT_EQ(p.load_key, std::string(f.category) + "/" + std::string(f.name));
    EXPECT_EQ(p.features, std::vector<std::string>{std::string(f.category)}) << p.name;
    EXPECT_EQ(p.flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT) << p.name;
    EXPECT_EQ(p.creators, std::vector<std::string>{"Ostrel Labs"}) << p.name;
    EXPECT_EQ(p.plugin_ids, std::vector<std::string>{"clap:labs.ostrel.weftline.zorbel"}) << p.name;
    EXPECT_FALSE(p.file);
  }
  EXPECT_TRUE(ix.errors.empty());
}

TEST_F(DiscoveryTest, AUserDirectoryIsReportedCompletely) {
  put(root / "Warm.preset",
      "# weftline preset\nformat = 1\nname = Warm Pad\ncategory = Pad\n"
      "author = Me\ncomment = soft\np4 = 0.5\n");
  put(root / "Leads" / "Sharp.preset", "# weftline preset\nname = Sharp\np1 = 2\n");
  put(root / "Bank.presetbank",
      "# weftline preset library\nlibrary = 1\n\n[Solo]\n# weftline preset\nname = Solo\n\n"
      "[Leads/Buzz]\n# weftline preset\nname = Buzz\ncategory = Lead\np2 = 1\n\n[Empty/]\n");
  // Neither declared extension, so the file must give neither a preset nor an error.
  put(root / "notes.txt", "name = not a preset\n");
  const PresetIndex ix = index();
  EXPECT_TRUE(ix.errors.empty());

  const auto warm = in_file(ix, root / "Warm.preset");
  ASSERT_EQ(warm.size(), 1u);
  // The name comes from the text, not from the file name "Warm". A file holding a single preset
  // needs no load key, as its path is enough to find it.
  EXPECT_EQ(warm[0]->name, "Warm Pad");
  EXPECT_FALSE(warm[0]->load_key);
  EXPECT_EQ(warm[0]->flags, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
  EXPECT_EQ(warm[0]->features, std::vector<std::string>{"Pad"});
  EXPECT_EQ(warm[0]->creators, std::vector<std::string>{"Me"});
  EXPECT_EQ(warm[0]->description, "soft");
  EXPECT_NE(warm[0]->modified, CLAP_TIMESTAMP_UNKNOWN);

  const auto sharp = in_file(ix, root / "Leads" / "Sharp.preset");
  ASSERT_EQ(sharp.size(), 1u);
  EXPECT_EQ(sharp[0]->name, "Sharp");
  EXPECT_TRUE(sharp[0]->features.empty());

  const auto bank = in_file(ix, root / "Bank.presetbank");
  // Three headings, two presets: "[Empty/]" ends in a slash and has no text below it, so it adds
  // nothing.
  ASSERT_EQ(bank.size(), 2u);
  EXPECT_EQ(bank[0]->name, "Solo");
  EXPECT_EQ(bank[0]->load_key, "Solo");
  EXPECT_EQ(bank[1]->name, "Buzz");
  // The load key is the whole heading with its folder, while the name is taken from the `name`
  // line. For Solo the two happen to be equal.
  EXPECT_EQ(bank[1]->load_key, "Leads/Buzz");
  EXPECT_EQ(bank[1]->features, std::vector<std::string>{"Lead"});
  // Four user presets come on top of the factory ones: one each from Warm.preset and Sharp.preset,
  // two from the bank.
  EXPECT_EQ(ix.presets.size(), zorbel::FACTORY_COUNT + 4);
}

TEST_F(DiscoveryTest, AMalformedFileIsAnErrorAndTheCrawlGoesOn) {
  put(root / "A.preset", "# weftline preset\nname = A\n");
  put(root / "B.preset", "# weftline preset\njunk\nname = B\n");
  put(root / "C.preset", "# weftline preset\ncategory = Pad\n");
  // One bad section must not cost the rest of its library: Good before it and Later after it are
  // still expected in the index, next to the error for Bad.
  put(root / "D.presetbank",
      "# weftline preset library\nlibrary = 1\n\n[Good]\nname = Good\n\n"
      "[Bad]\nwhat\n\n[Later]\nname = Later\n");
  put(root / "E.presetbank", "# weftline preset\nname = not a library\n");
  put(root / "F.preset", "\xff\xfe not text\n");
  put(root / "Z.preset", "# weftline preset\nname = Z\n");
  const PresetIndex ix = index();

  // Keyed by file name, so the order of the errors does not matter. An error without a file would
  // land under the empty name and break the comparison.
  std::map<std::string, std::string> errors;  // file name -> message
  for (const auto& e : ix.errors)
    errors[fs::path(e.file.value_or("")).filename().string()] = e.message;
  const std::map<std::string, std::string> expected = {
      {"B.preset",
       (root / "B.preset").string() + ": line 2: expected `key = value`, found \"junk\""},
      {"C.preset", (root / "C.preset").string() + ": no `name = ...` line"},
      {"D.presetbank", (root / "D.presetbank").string() +
                           ": \u201cBad\u201d: line 1: expected `key = value`, found \"what\""},
      {"E.presetbank",
       (root / "E.presetbank").string() +
           ": not a preset library (its first line isn't \"# weftline preset library\")"},
      {"F.preset", (root / "F.preset").string() + ": not UTF-8 text"},
  };
  EXPECT_EQ(errors, expected);
  std::vector<std::string> names;
  for (const auto& p : ix.presets) {
    if (p.file) names.push_back(p.name);
  }
  // The order is checked too: files by name, and within D.presetbank the sections as written.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Good", "Later", "Z"}));
}

TEST_F(DiscoveryTest, TheCrawlStaysInsideTheUserDirectory) {
  const fs::path outside = data / "elsewhere";
  put(outside / "Secret.preset", "# weftline preset\nname = Secret\n");
  put(root / "Inside.preset", "# weftline preset\nname = Inside\n");
  // Three links with two outcomes: a linked directory and a link to a file outside the root are
  // left out, while a link whose target lies inside the root is listed under its own name,
  // Alias.preset.
  fs::create_directory_symlink(outside, root / "Linked");
  fs::create_symlink(outside / "Secret.preset", root / "Escape.preset");
  fs::create_symlink(root / "Inside.preset", root / "Alias.preset");
  // Too large to be one of ours: refused before it is read.
  put(root / "Huge.preset", "name = Huge\n" + std::string(2u << 20, '#'));
  const PresetIndex ix = index();
  std::vector<std::string> files;
  for (const auto& p : ix.presets) {
    if (p.file) files.push_back(fs::path(*p.file).filename().string());
  }
  EXPECT_EQ(files, (std::vector<std::string>{"Alias.preset", "Inside.preset"}));
  // The filler alone is 2 << 20 = 2097152 bytes, twice the limit of 1048576. That is the single
  // error, so the links leading outside are passed over silently.
  ASSERT_EQ(ix.errors.size(), 1u);
  EXPECT_NE(ix.errors[0].message.find("Huge.preset: larger than 1048576 bytes"), std::string::npos);
}

}  // namespace
