// State through the LV2 state interface: a round trip restores every row, the preset name and the
// zoom; chunks move between the CLAP and the LV2 build unchanged; a factory preset applied through
// lilv sets the ports as it says; bad state is refused with a log line and changes nothing; a host
// without urid:map is refused at instantiate.
#include "weftline_shell/state.hpp"

#include <gtest/gtest.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lv2_host.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_lv2/ports.hpp"
#include "weftline_lv2/turtle.hpp"
#include "weftline_model/preset.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

using lv2_test::Features;
using lv2_test::Instance;
using lv2_test::World;

const weftline_shell::ParamIds& ids() {
  static const auto built = weftline_shell::ParamIds::build(zorbel::PARAMS);
  return built.value();
}

weftline_shell::DecodedState decoded(const std::vector<uint8_t>& chunk) {
  auto result = weftline_shell::decode(chunk, ids());
  if (const auto* error = std::get_if<weftline_shell::DecodeError>(&result)) {
    ADD_FAILURE() << error->message();
    return {};
  }
  return std::get<weftline_shell::DecodedState>(result);
}

// The value of the chunk's pair of that key, or "(none)".
std::string pair(const weftline_shell::DecodedState& state, std::string_view key) {
  for (const auto& [k, v] : state.ui) {
    if (k == key) return v;
  }
  return "(none)";
}

// Every row at a value of its own (within its range, whole for discrete rows), a preset name and
// zoom 150 %.
std::vector<uint8_t> unusual_chunk() {
  std::vector<float> values;
  for (const auto& spec : zorbel::PARAMS) {
    const float v = spec.min + 0.37f * (spec.max - spec.min);
    values.push_back(spec.kind.is_discrete() ? spec.max : spec.clamp(v));
  }
  return weftline_shell::encode(zorbel::PARAMS, values, {{"preset.name", "Night Ferry"}}, 1.5f);
}

TEST(Lv2State, ARoundTripRestoresEveryRowThePresetNameAndTheZoom) {
  World world;
  Features features;
  Instance first(world, features);
  ASSERT_TRUE(first.ok());
  const std::vector<uint8_t> chunk = unusual_chunk();
  ASSERT_EQ(first.restore_chunk(chunk, lv2_test::chunk_type(features)), LV2_STATE_SUCCESS);

  // Through lilv as a host saves and restores a project.
  LilvState* state = lilv_state_new_from_instance(
      world.plugin(), first.lilv(), features.map_feature(), nullptr, nullptr, nullptr, nullptr,
      [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
        *size = 0;
        *type = 0;
        return nullptr;
      },
      nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
  ASSERT_NE(state, nullptr);
  Instance second(world, features);
  ASSERT_TRUE(second.ok());
  lilv_state_restore(state, second.lilv(), nullptr, nullptr, 0, nullptr);
  lilv_state_free(state);

  const std::vector<uint8_t> back = second.saved_chunk();
  EXPECT_EQ(back, first.saved_chunk()) << "the same bytes: every row, the pairs and the zoom";
  const auto again = decoded(back);
  EXPECT_EQ(again.values, decoded(chunk).values);
  ASSERT_TRUE(again.zoom.has_value());
  EXPECT_EQ(*again.zoom, 1.5f);
  EXPECT_EQ(pair(again, "preset.name"), "Night Ferry");
}

TEST(Lv2State, ChunksMoveBetweenTheClapAndTheLv2BuildUnchanged) {
  auto library = weftline_host::Library::open(POLYZORBEL_CLAP);
  ASSERT_TRUE(library) << library.error();
  weftline_host::Host host;
  auto created = weftline_host::Plugin::create(**library, host);
  ASSERT_TRUE(created);
  weftline_host::Plugin& clap = **created;
  ASSERT_TRUE(clap.init());

  World world;
  Features features;
  Instance lv2(world, features);
  ASSERT_TRUE(lv2.ok());

  // CLAP to LV2: the CLAP build's save of an unusual sound.
  ASSERT_TRUE(clap.load_state(unusual_chunk()));
  const auto from_clap = clap.save_state();
  ASSERT_TRUE(from_clap);
  ASSERT_EQ(lv2.restore_chunk(*from_clap, lv2_test::chunk_type(features)), LV2_STATE_SUCCESS);
  EXPECT_EQ(lv2.saved_chunk(), *from_clap);

  // LV2 to CLAP: a sound made in the LV2 build.
  std::vector<float> values;
  for (const auto& spec : zorbel::PARAMS) values.push_back(spec.max);
  const std::vector<uint8_t> made =
      weftline_shell::encode(zorbel::PARAMS, values, {{"preset.name", "Harbour"}}, 2.0f);
  ASSERT_EQ(lv2.restore_chunk(made, lv2_test::chunk_type(features)), LV2_STATE_SUCCESS);
  const std::vector<uint8_t> from_lv2 = lv2.saved_chunk();
  ASSERT_TRUE(clap.load_state(from_lv2));
  EXPECT_EQ(clap.save_state(), from_lv2);
}

// An instance holding a note, and a chunk of the same sound with the output gain at its minimum.
class Lv2RestoredGain : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(instance.ok());
    instance.run(512, {{0, 0, {0x90, 60, 110}}});
    for (int i = 0; i < 20; ++i) instance.run(512);
    before = peak();
    ASSERT_GT(before, 0.01f);
  }
  float peak() const {
    float p = 0.0f;
    for (uint32_t i = 0; i < 512; ++i) p = std::max(p, std::fabs(instance.left()[i]));
    return p;
  }
  void restore_quiet_chunk() {
    std::vector<float> values;
    for (const auto& spec : zorbel::PARAMS) values.push_back(spec.default_value);
    values[gain_row] = zorbel::PARAMS[gain_row].min;
    ASSERT_EQ(instance.restore_chunk(weftline_shell::encode(zorbel::PARAMS, values, {}, 1.0f),
                                     lv2_test::chunk_type(features)),
              LV2_STATE_SUCCESS);
  }
  float& gain_port() {
    return instance.control(weftline_lv2::port_symbols(zorbel::PARAMS)[gain_row]);
  }

  World world;
  Features features;
  Instance instance{world, features, 48000.0, 512};
  std::size_t gain_row =
      static_cast<std::size_t>(std::ranges::find(zorbel::PARAMS, std::string_view("Gain"),
                                                 &weftline_model::ParamSpec::name) -
                               zorbel::PARAMS.begin());
  float before = 0.0f;
};

TEST_F(Lv2RestoredGain, IsHeardFromTheNextBlockAndUnmovedPortsStandAside) {
  restore_quiet_chunk();
  instance.run(512);
  EXPECT_LT(peak(), 0.5f * before) << "the restored gain, not the port's, is heard";
  for (int i = 0; i < 4; ++i) instance.run(512);
  EXPECT_LT(peak(), 0.5f * before) << "the unmoved port does not take the row back";

  gain_port() = 1.5f;  // the host moves the port: it applies again
  for (int i = 0; i < 4; ++i) instance.run(512);
  EXPECT_GT(peak(), 0.5f * before);
}

// Ardour restores its controls beside the property; a save that came right after a port move,
// before the next run, holds the older value in the chunk. The port the host shows wins.
TEST_F(Lv2RestoredGain, APortTheHostSetsAsItRestoresIsHeard) {
  restore_quiet_chunk();
  gain_port() = 1.5f;
  for (int i = 0; i < 4; ++i) instance.run(512);
  EXPECT_GT(peak(), 0.5f * before) << "the port's gain, not the chunk's";
}

TEST(Lv2State, BadStateIsRefusedWithALogLineAndChangesNothing) {
  World world;
  Features features;
  Instance instance(world, features);
  ASSERT_TRUE(instance.ok());
  ASSERT_EQ(instance.restore_chunk(unusual_chunk(), lv2_test::chunk_type(features)),
            LV2_STATE_SUCCESS);
  const std::vector<uint8_t> before = instance.saved_chunk();

  std::vector<uint8_t> other_magic = unusual_chunk();
  other_magic[0] = 'X';
  std::vector<uint8_t> truncated = unusual_chunk();
  truncated.resize(40);
  std::vector<uint8_t> newer = unusual_chunk();
  newer[4] = 99;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    LV2_URID type;
  } cases[] = {
      {"a string, not a chunk", unusual_chunk(), features.map(LV2_ATOM__String)},
      {"another product's magic", other_magic, lv2_test::chunk_type(features)},
      {"cut short", truncated, lv2_test::chunk_type(features)},
      {"a newer version", newer, lv2_test::chunk_type(features)},
      {"no bytes", {}, lv2_test::chunk_type(features)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    features.log.clear();
    EXPECT_NE(instance.restore_chunk(c.bytes, c.type), LV2_STATE_SUCCESS);
    EXPECT_EQ(features.log.size(), 1u);
    EXPECT_EQ(instance.saved_chunk(), before);
  }

  // A state of port values only, as a host's default state: nothing to refuse, nothing changed.
  features.log.clear();
  const auto* state = instance.state();
  EXPECT_EQ(state->restore(
                lilv_instance_get_handle(instance.lilv()),
                [](LV2_State_Handle, uint32_t, size_t*, uint32_t*, uint32_t*) -> const void* {
                  return nullptr;
                },
                nullptr, 0, nullptr),
            LV2_STATE_SUCCESS);
  EXPECT_TRUE(features.log.empty());
  EXPECT_EQ(instance.saved_chunk(), before);
}

TEST(Lv2State, AFactoryPresetAppliedThroughLilvSetsThePortsAsItSays) {
  World world;
  Features features;
  Instance instance(world, features);
  ASSERT_TRUE(instance.ok());
  const auto& factory = zorbel::FACTORY_PRESETS[7];
  const auto preset = weftline_model::Preset::parse(factory.text);
  ASSERT_TRUE(preset);
  const std::vector<float> values = preset->values_for(zorbel::PARAMS);

  LilvNode* uri = lilv_new_uri(
      world.world(),
      weftline_lv2::preset_uri(zorbel::PLUGIN, factory.category, factory.name).c_str());
  lilv_world_load_resource(world.world(), uri);
  LilvState* state = lilv_state_new_from_world(world.world(), features.map_feature(), uri);
  lilv_node_free(uri);
  ASSERT_NE(state, nullptr);
  lilv_state_restore(
      state, instance.lilv(),
      [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
        if (size == sizeof(float)) {
          std::memcpy(&static_cast<Instance*>(user)->control(symbol), value, sizeof(float));
        }
      },
      &instance, 0, nullptr);
  lilv_state_free(state);

  const auto ports = weftline_lv2::control_ports(zorbel::PARAMS);
  for (const auto& port : ports) {
    EXPECT_EQ(instance.control(port.symbol), values[port.row]) << port.symbol;
  }
  instance.run(256);
  const auto restored = decoded(instance.saved_chunk());
  ASSERT_EQ(restored.values.size(), values.size());
  for (const auto& [row, value] : restored.values) {
    EXPECT_EQ(value, values[row]) << "row " << row << ", hidden ones too";
  }
  EXPECT_EQ(pair(restored, "preset.name"), factory.name);
}

TEST(Lv2State, AHostWithoutUridMapIsRefusedAtInstantiate) {
  World world;
  Features no_map(false, true);
  Instance instance(world, no_map);
  EXPECT_FALSE(instance.ok());
  // Without a map the log cannot name its entry kinds, so the line goes to standard error.
  testing::internal::CaptureStderr();
  Features bare(false, false);
  Instance refused(world, bare);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(err.find("urid:map"), std::string::npos) << err;
}

}  // namespace
