// A preset loaded in the editor reaches the host: the synthesizer instance is created in-process
// through its own CLAP entry, the program field's arrow loads the first factory preset, and the
// shell's parameter flush hands the host every value that changed. The host's state save then
// carries the preset's name, and a new instance loading that state shows it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "in_process_fixture.hpp"
#include "weftline_host/events.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"

namespace {

using weftline_host::OutputEvents;

// Follows one preset through three stages: the editor steps to it, a flush turns it into value
// events for the host, and a state save and load carries it into a second instance. The expected
// values come from parsing the factory text separately, not from the plug-in. This buffer stands
// in for the host's storage: the two callbacks find it through the stream's ctx, one appending at
// the end, the other reading on from a position that starts at 0.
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

// Gives at most what is left, so a large request gets a short count. Once everything has been read
// it returns 0, which a CLAP stream takes as the end of the data.
int64_t read_bytes(const clap_istream_t* stream, void* buffer, uint64_t size) {
  auto* bytes = static_cast<Bytes*>(stream->ctx);
  const std::size_t n = std::min<std::size_t>(size, bytes->data.size() - bytes->read);
  std::memcpy(buffer, bytes->data.data() + bytes->read, n);
  bytes->read += n;
  return static_cast<int64_t>(n);
}

using EditorPresetToHostTest = InProcessTest;

TEST_F(EditorPresetToHostTest, AFactoryPresetReachesTheHostAndTravelsInItsState) {
  {
    // The inner scope drops this write handle before the host calls below, so the editor's state
    // is not held during the flush.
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
    // A fresh instance already holds the defaults, so a row the preset leaves at its default owes
    // the host no event.
    if (values[row] == zorbel::PARAMS[row].default_value) continue;
    ++changed;
    // Parameter ids start at 1 and follow the table: row 0 is id 1, row 6 is id 7.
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
  // Each changed row was found at least once above, so equal counts mean one event per changed row
  // and none for the rest.
  EXPECT_EQ(value_events, changed) << "only the values that changed";

  Bytes saved;
  const clap_ostream_t ostream{&saved, write_bytes};
  ASSERT_TRUE(extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE)->save(plugin, &ostream));
  // Built from a range, so zero bytes in the chunk don't cut the string short before the search.
  const std::string chunk(saved.data.begin(), saved.data.end());
  EXPECT_NE(chunk.find("Eerie Muffin"), std::string::npos);

  const clap_plugin_t* other = create();
  const clap_istream_t istream{&saved, read_bytes};
  ASSERT_TRUE(extension<clap_plugin_state_t>(other, CLAP_EXT_STATE)->load(other, &istream));
  auto state = main(other).editor.read();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->session().name, "Eerie Muffin");
  EXPECT_EQ(state->session().place, weftline_presets::Place::factory("Bass"));
  EXPECT_EQ(state->session().comment, "Random Bass, seed WBZ9G");
  EXPECT_FALSE(state->session().modified);
  EXPECT_EQ(state->model().values()[0], values[0]);
}

}  // namespace
