// A host's browser loading presets through clap.preset-load of the built plug-in: the factory
// presets by key, preset files (from the user's folder and from elsewhere) and presets inside a
// library file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "weftline_host/plugin.hpp"
#include "weftline_model/preset.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"

namespace {

namespace fs = std::filesystem;
using weftline_host::OutputEvents;

constexpr const char* WARM =
    "# weftline preset\nname = Warm in the text\ncategory = Pad\np4 = 0.75\np30 = 3\n";
// Serves twice: SetUp writes it below a heading of the bank, and the tests parse it alone to get
// the expected values.
constexpr const char* BUZZ = "# weftline preset\nname = Buzz\np2 = 1\np93 = -6\n";
constexpr const char* OUTSIDE =
    "# weftline preset\nproduct = Poly-Zorbel\nversion = 0.1.2\nname = Found\np10 = 4.5\n";

// The built plug-in with its user preset folder in a directory of the test's own.
class PresetLoadTest : public ::testing::Test {
 protected:
  // The environment and files are in place before the plug-in is opened. Warm.preset lies inside
  // the user folder, Found.preset and the bank outside it, which decides whether a loaded preset
  // has a place in the session.
  void SetUp() override {
    data = fs::temp_directory_path() /
           ("pz-load-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data);
    root = data / "Poly-Zorbel" / "presets";
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved = v;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    put(root / "Pads" / "Warm.preset", WARM);
    put(data / "elsewhere" / "Found.preset", OUTSIDE);
    put(data / "Bank.presetbank",
        std::string("# weftline preset library\nlibrary = 1\n\n[Leads/Buzz]\n") + BUZZ);
    auto lib = weftline_host::Library::open(POLYZORBEL_CLAP);
    ASSERT_TRUE(lib) << lib.error();
    library = std::move(*lib);
    auto created = weftline_host::Plugin::create(*library, host);
    ASSERT_TRUE(created) << created.error();
    plugin = std::move(*created);
    ASSERT_TRUE(plugin->init());
  }
  // The instance goes first, while its directory and environment still exist. GoogleTest also
  // calls this after a fatal failure in SetUp, when plugin may still be null; reset() allows that.
  void TearDown() override {
    plugin.reset();
    if (saved)
      ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(data);
  }
  static void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Every value by row, as the host reads them.
  std::vector<float> values() const {
    std::vector<float> out;
    for (uint32_t row = 0; row < zorbel::PARAM_COUNT; ++row) {
      // A value that cannot be read becomes NaN, which is unequal even to itself, so a comparison
      // of the whole vector fails instead of hiding the gap.
      out.push_back(static_cast<float>(plugin->param_value(row + 1).value_or(NAN)));
    }
    return out;
  }
  // The editor's part of the saved state, where the preset's name and place are kept.
  std::string state_text() const {
    const auto bytes = plugin->save_state();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  fs::path data, root;
  std::optional<std::string> saved;
  // Members are destroyed in reverse order: the instance, then the host it talks to, and last the
  // library that holds its code. Keep this order of declaration.
  std::unique_ptr<weftline_host::Library> library;
  weftline_host::Host host;
  std::unique_ptr<weftline_host::Plugin> plugin;
};

// The expected values, one for each row, worked out by the model's own preset parser without the
// plug-in. The text must parse, since the result is used unchecked.
std::vector<float> applied(std::string_view text) {
  return weftline_model::Preset::parse(text)->values_for(zorbel::PARAMS);
}

// An unknown preset gives an empty view, which the table test below rejects before it loads
// anything.
std::string_view factory_text(std::string_view category, std::string_view name) {
  for (const auto& f : zorbel::FACTORY_PRESETS) {
    if (f.category == category && f.name == name) return f.text;
  }
  return {};
}

// Playback sets a parameter by an event, then a preset and later a saved state are loaded over it.
// The values must be those of the load, both right after it and after one more block, so no
// remembered host value may be applied again.
TEST_F(PresetLoadTest, HostValuesFromPlaybackDoNotUndoALaterLoad) {
  constexpr clap_id VCO2_ID = 5;
  const std::string_view muffin = factory_text("Bass", "Eerie Muffin");
  // The test means something only if the preset's own value differs from the 0.3 that the event
  // sets. Index 4 is the row of id 5.
  ASSERT_NE(applied(muffin)[VCO2_ID - 1], 0.3f);
  ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
  ASSERT_TRUE(plugin->start_processing());
  weftline_host::EventList events;
  events.note_on(0, 60, 0.8).param(64, VCO2_ID, 0.3).note_off(200, 60);
  weftline_host::AudioOut out(2, 256);
  plugin->process(256, events.block(0, 256), &out);
  plugin->stop_processing();
  ASSERT_TRUE(plugin->load_preset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Bass/Eerie Muffin"));
  EXPECT_EQ(values(), applied(muffin));
  plugin->process(256, nullptr, &out);  // the host goes on: the preset's values stay
  EXPECT_EQ(values(), applied(muffin));

  // A project's state loaded after playback wins the same way.
  const auto state = plugin->save_state();
  ASSERT_TRUE(state);
  weftline_host::EventList again;
  // Moves the parameter away from the saved state again, so that load_state has something to
  // replace.
  again.param(0, VCO2_ID, 0.3);
  plugin->process(256, again.block(0, 256), &out);
  ASSERT_TRUE(plugin->load_state(*state));
  EXPECT_EQ(values(), applied(muffin));
  plugin->deactivate();
}

TEST_F(PresetLoadTest, EachKindSetsTheValuesTheBrowserWould) {
  // These strings own the paths; the table keeps bare pointers into them, so they must live as
  // long as the cases.
  const std::string warm = (root / "Pads" / "Warm.preset").string();
  const std::string found = (data / "elsewhere" / "Found.preset").string();
  const std::string bank = (data / "Bank.presetbank").string();
  struct Case {
    uint32_t kind;
    const char* location;
    const char* key;
    std::string_view text;
    const char* name;                  // the session's name afterwards
    std::optional<const char*> place;  // the session's place afterwards
  } cases[] = {
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Bass/Eerie Muffin",
       factory_text("Bass", "Eerie Muffin"), "Eerie Muffin", "factory:Bass"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, warm.c_str(), nullptr, WARM, "Warm", "user:Pads"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, found.c_str(), nullptr, OUTSIDE, "Found", std::nullopt},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, bank.c_str(), "Leads/Buzz", BUZZ, "Buzz", std::nullopt},
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Poly/Wan Cardigan",
       factory_text("Poly", "Wan Cardigan"), "Wan Cardigan", "factory:Poly"},
  };
  // The cases share one instance and their order matters: each load has to replace the name and
  // place that the one before it left.
  for (const Case& c : cases) {
    const std::string what = c.key ? c.key : c.location;
    ASSERT_FALSE(c.text.empty()) << what;
    // The counter runs on over the cases, so it is read before each load and compared afterwards.
    const int flushes = host.flush_requests;
    ASSERT_TRUE(plugin->load_preset(c.kind, c.location, c.key)) << what;
    ASSERT_FALSE(host.preset_loads.empty());
    EXPECT_TRUE(host.preset_loads.back().loaded)
        << what << ": " << host.preset_loads.back().message;
    EXPECT_EQ(host.preset_loads.back().load_key, c.key ? c.key : "") << what;
    EXPECT_EQ(values(), applied(c.text)) << what;
    EXPECT_GT(host.flush_requests, flushes) << what << ": the host is asked to collect the values";
    const std::string state = state_text();
    EXPECT_NE(state.find(c.name), std::string::npos) << what;
    // Found.preset follows Warm.preset, whose place was "user:Pads". A preset from outside the
    // user folder has no place, so the entry must vanish from the state rather than keep the old
    // one.
    if (c.place)
      EXPECT_NE(state.find(*c.place), std::string::npos) << what;
    else
      EXPECT_EQ(state.find("preset.place"), std::string::npos) << what;
  }
}

TEST_F(PresetLoadTest, TheHostHearsOfEveryChangedValue) {
  ASSERT_TRUE(
      plugin->load_preset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Lead/Sharp Jug"));
  OutputEvents out;
  // No input events: the flush just collects what the plug-in has to report after the load,
  // without activation.
  plugin->flush(nullptr, &out);
  std::map<clap_id, double> told;
  // If an id is reported more than once, the map keeps its last value, the one the host would end
  // up with.
  for (const auto& e : out.events) {
    if (e.header().type == CLAP_EVENT_PARAM_VALUE)
      told[e.as<clap_event_param_value_t>().param_id] = e.as<clap_event_param_value_t>().value;
  }
  const auto expected = applied(factory_text("Lead", "Sharp Jug"));
  for (uint32_t row = 0; row < zorbel::PARAM_COUNT; ++row) {
    // The instance is fresh, so a row whose preset value is the default has not changed and need
    // not be reported.
    if (expected[row] == zorbel::PARAMS[row].default_value) continue;
    // Checked before the lookup below, because operator[] would insert 0.0 for an id that was not
    // reported.
    ASSERT_TRUE(told.count(row + 1)) << zorbel::PARAMS[row].name;
    EXPECT_EQ(static_cast<float>(told[row + 1]), expected[row]) << zorbel::PARAMS[row].name;
  }
}

// Each failure has to show in two ways: load_preset returns false, and the host receives a
// message. The values are compared after each case, the saved state once at the end.
TEST_F(PresetLoadTest, FailuresReachOnErrorAndChangeNothing) {
  put(data / "garbage.preset", "# weftline preset\nname = G\np4 = loud\n");
  put(data / "other.preset", "# weftline preset\nproduct = Other\nname = O\n");
  const std::string missing = (data / "missing.preset").string();
  const std::string garbage = (data / "garbage.preset").string();
  const std::string other = (data / "other.preset").string();
  // The bank holds this preset under "Leads/Buzz", so the bare name "Buzz" used below must not
  // find it.
  const std::string bank = (data / "Bank.presetbank").string();
  // A successful load first, so that there is a preset name and place in the state which a failed
  // load could damage.
  ASSERT_TRUE(
      plugin->load_preset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Pad/Fuzzy Pear"));
  const std::vector<float> before = values();
  const std::string state_before = state_text();
  struct Case {
    uint32_t kind;
    const char* location;
    const char* key;
    std::string message;
  } cases[] = {
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.c_str(), nullptr,
       missing + ": No such file or directory"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, garbage.c_str(), nullptr,
       garbage + ": line 3: \"loud\" is not a number"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, other.c_str(), nullptr,
       other + ": it is a Other preset, not Poly-Zorbel"},
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Bass/Nobody",
       "no factory preset \u201cBass/Nobody\u201d"},
      {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr,
       "a preset of the plug-in needs a load key"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, bank.c_str(), "Buzz",
       "no preset \u201cBuzz\u201d in " + bank},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, nullptr, "a file location needs a path"},
  };
  for (const Case& c : cases) {
    // Key and location are both null in two of the cases, and a std::string must not be built from
    // a null pointer.
    const std::string what = c.key ? c.key : (c.location ? c.location : "(none)");
    EXPECT_FALSE(plugin->load_preset(c.kind, c.location, c.key)) << what;
    ASSERT_FALSE(host.preset_loads.empty());
    EXPECT_FALSE(host.preset_loads.back().loaded) << what;
    EXPECT_EQ(host.preset_loads.back().message, c.message) << what;
    EXPECT_EQ(values(), before) << what;
  }
  // Covers what the values cannot show: the name and place of Fuzzy Pear must still be in the
  // state after all the failures.
  EXPECT_EQ(state_text(), state_before);
}

}  // namespace
