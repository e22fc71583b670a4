// A preset loaded in the editor reaches the host: the synthesizer instance is created in-process
// through its own CLAP entry, the program field's arrow loads the first factory preset, and the
// shell's parameter flush hands the host every value that changed. The host's state save then
// carries the preset's name, and a new instance loading that state shows it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "weftline_clap/entry.hpp"
#include "weftline_clap/instance.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/host.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

using weftline_host::OutputEvents;

const clap_plugin_entry_t ENTRY = weftline_clap::entry_for<zorbel::PLUGIN>();

struct Bytes {
  std::vector<uint8_t> data;
  std::size_t read = 0;
};

int64_t write_bytes(const clap_ostream_t* stream, const void* buffer, uint64_t size) {
  auto* bytes = static_cast<Bytes*>(stream->ctx);
  const auto* p = static_cast<const uint8_t*>(buffer);
  bytes->data.insert(bytes->data.end(), p, p + size);
  return static_cast<int64_t>(size);
}

int64_t read_bytes(const clap_istream_t* stream, void* buffer, uint64_t size) {
  auto* bytes = static_cast<Bytes*>(stream->ctx);
  const std::size_t n = std::min<std::size_t>(size, bytes->data.size() - bytes->read);
  std::memcpy(buffer, bytes->data.data() + bytes->read, n);
  bytes->read += n;
  return static_cast<int64_t>(n);
}

class EditorPresetToHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instances find their user preset store here, never in the tester's home.
    char dir[] = "/tmp/pz-editor-preset-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    data_home = dir;
    if (const char* before = std::getenv("XDG_DATA_HOME")) data_home_before = before;
    setenv("XDG_DATA_HOME", dir, 1);
    ASSERT_TRUE(ENTRY.init(""));
    factory = static_cast<const clap_plugin_factory_t*>(ENTRY.get_factory(CLAP_PLUGIN_FACTORY_ID));
    plugin = create();
  }
  void TearDown() override {
    for (const clap_plugin_t* p : plugins) p->destroy(p);
    ENTRY.deinit();
    std::filesystem::remove_all(data_home);
    if (data_home_before) {
      setenv("XDG_DATA_HOME", data_home_before->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  const clap_plugin_t* create() {
    const clap_plugin_t* p = factory->create_plugin(factory, host.clap(), zorbel::ID);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(p->init(p));
    plugins.push_back(p);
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
  const clap_plugin_t* plugin = nullptr;
};

TEST_F(EditorPresetToHostTest, AFactoryPresetReachesTheHostAndTravelsInItsState) {
  {
    auto state = main(plugin).editor.write();
    ASSERT_TRUE(state);
    ASSERT_TRUE(state->step_preset(true));
    ASSERT_EQ(state->session().name, "Eerie Muffin");
  }
  const auto* params = extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
  OutputEvents out;
  weftline_host::EventList none;
  params->flush(plugin, none.all(), out.clap());

  const auto preset = weftline_model::Preset::parse(zorbel::FACTORY_PRESETS[0].text);
  ASSERT_TRUE(preset);
  const std::vector<float> values = preset->values_for(zorbel::PARAMS);
  std::size_t changed = 0;
  for (uint32_t row = 0; row < zorbel::PARAMS.size(); ++row) {
    if (values[row] == zorbel::PARAMS[row].default_value) continue;
    ++changed;
    const clap_id id = row + 1;
    const auto sent = std::find_if(out.events.begin(), out.events.end(), [&](const auto& e) {
      return e.header().type == CLAP_EVENT_PARAM_VALUE &&
             e.template as<clap_event_param_value_t>().param_id == id;
    });
    ASSERT_NE(sent, out.events.end()) << zorbel::PARAMS[row].name;
    double host_value = 0.0;
    ASSERT_TRUE(params->get_value(plugin, id, &host_value));
    EXPECT_DOUBLE_EQ(sent->template as<clap_event_param_value_t>().value, host_value);
  }
  std::size_t value_events = 0;
  for (const auto& e : out.events) value_events += e.header().type == CLAP_EVENT_PARAM_VALUE;
  EXPECT_EQ(value_events, changed) << "only the values that changed";

  Bytes saved;
  const clap_ostream_t ostream{&saved, write_bytes};
  ASSERT_TRUE(extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE)->save(plugin, &ostream));
  const std::string chunk(saved.data.begin(), saved.data.end());
  EXPECT_NE(chunk.find("Eerie Muffin"), std::string::npos);

  const clap_plugin_t* other = create();
  const clap_istream_t istream{&saved, read_bytes};
  ASSERT_TRUE(extension<clap_plugin_state_t>(other, CLAP_EXT_STATE)->load(other, &istream));
  auto state = main(other).editor.read();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->session().name, "Eerie Muffin");
  EXPECT_EQ(state->session().place, weftline::Place::factory("Bass"));
  EXPECT_EQ(state->session().comment, "Random Bass, seed WBZ9G");
  EXPECT_FALSE(state->session().modified);
  EXPECT_EQ(state->model().values()[0], values[0]);
}

}  // namespace
