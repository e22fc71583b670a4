// Parameter ids, host descriptions and texts, and how a bad table stops init.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "test_product.hpp"
#include "weftline_clap/params.hpp"
#include "weftline_core/utf8.hpp"

namespace {

using weftline_model::ParamSpec;

// Checks the parameter side of the plug-in from the table up to the host. The first tests build id
// lookups from small tables and compare the exact refusal texts, then fill CLAP info structures
// and copy or validate text directly. The last two go through whole plug-in instances and a fake
// host, to see that a refused table stops init and that reports reach the host's log or, without
// one, standard error. BAD_TABLE feeds a complete plug-in entry for the first of these.
TEST(ParamIds, LooksUpRowsByIdInAnyTableOrder) {
  const std::array<ParamSpec, 3> table = {ParamSpec::continuous("A", 0, 1, 0).id(30),
                                          ParamSpec::continuous("B", 0, 1, 0).id(2),
                                          ParamSpec::continuous("C", 0, 1, 0).id(17)};
  auto built = weftline_shell::ParamIds::build(table);
  ASSERT_TRUE(built.ok()) << built.error();
  const auto& ids = built.value();
  EXPECT_EQ(ids.index(30), 0u);
  EXPECT_EQ(ids.index(2), 1u);
  EXPECT_EQ(ids.index(17), 2u);
  EXPECT_EQ(ids.index(0), std::nullopt);
  // Lies between the existing ids 17 and 30, so a lookup that settled for the nearest id would
  // fail here.
  EXPECT_EQ(ids.index(18), std::nullopt);
  EXPECT_EQ(ids.index(CLAP_INVALID_ID), std::nullopt);
}

// The error for a missing id gives the row, counted from 0, and the name. The shared id sits in
// rows 0 and 2 with another row between them, so comparing neighbouring rows in table order would
// not find it.
TEST(ParamIds, RefusesMissingAndSharedIds) {
  const std::array<ParamSpec, 3> missing = {ParamSpec::continuous("A", 0, 1, 0).id(1),
                                            ParamSpec::continuous("Drive", 0, 1, 0),
                                            ParamSpec::continuous("C", 0, 1, 0).id(3)};
  EXPECT_EQ(weftline_shell::ParamIds::build(missing).error(),
            "param 1 (\"Drive\") has no id. Give every ParamSpec a stable `.id(n)`; hosts save "
            "automation and projects against it");
  const std::array<ParamSpec, 3> shared = {ParamSpec::continuous("A", 0, 1, 0).id(5),
                                           ParamSpec::continuous("B", 0, 1, 0).id(1),
                                           ParamSpec::continuous("C", 0, 1, 0).id(5)};
  EXPECT_EQ(weftline_shell::ParamIds::build(shared).error(),
            "params \"A\" and \"C\" share id 5. Param ids must be unique");
}

TEST(ParamInfo, FlagsFollowKindAndAutomation) {
  static constexpr std::string_view LABELS[] = {"x", "y"};
  struct Case {
    ParamSpec spec;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {ParamSpec::continuous("Cont", -1, 1, 0).id(1), CLAP_PARAM_IS_AUTOMATABLE},
      {ParamSpec::toggle("Tog", 0).id(2), CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM | CLAP_PARAM_IS_AUTOMATABLE},
      {ParamSpec::choice("Ch", LABELS, 1).hidden().id(3),
       CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM | CLAP_PARAM_IS_HIDDEN},
      {ParamSpec::continuous("Mod", 0, 1, 0).modulated().id(4),
       CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE |
           CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID | CLAP_PARAM_IS_MODULATABLE_PER_KEY},
  };
  for (const Case& c : cases) {
    clap_param_info_t info;
    // Fills the structure with non-zero bytes first, so a field that fill_param_info left unset,
    // such as the cookie or the module's terminator, fails the checks below.
    std::memset(&info, 0x55, sizeof info);
    weftline_clap::fill_param_info(c.spec, info);
    EXPECT_EQ(info.flags, c.flags) << c.spec.name;
    EXPECT_EQ(info.id, *c.spec.id());
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(std::string(info.name), std::string(c.spec.name));
    EXPECT_EQ(info.module[0], '\0');
    EXPECT_EQ(info.min_value, c.spec.min);
    EXPECT_EQ(info.max_value, c.spec.max);
    EXPECT_EQ(info.default_value, c.spec.default_value);
  }
}

TEST(ParamInfo, LongNamesAreCutTo255Bytes) {
  static const std::string long_name(400, 'n');
  clap_param_info_t info{};
  weftline_clap::fill_param_info(ParamSpec::continuous(long_name, 0, 1, 0).id(1), info);
  // CLAP's name field has 256 bytes, and the last is needed for the terminator.
  EXPECT_EQ(std::strlen(info.name), 255u);
}

// The capacity includes the terminator: with 3, two characters fit and the cut text still counts
// as success. With 1 there is room for the terminator alone, so the buffer becomes empty and the
// answer is false. With 0 not even that fits. An empty text also answers false, whatever the room.
TEST(HostText, CopiesAtMostCapacityMinusOneBytes) {
  char buffer[8];
  EXPECT_TRUE(weftline_clap::copy_to_host("0.0 dB", buffer, 3));
  EXPECT_STREQ(buffer, "0.");
  EXPECT_FALSE(weftline_clap::copy_to_host("0.0 dB", buffer, 1));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(weftline_clap::copy_to_host("0.0 dB", buffer, 0));
  EXPECT_FALSE(weftline_clap::copy_to_host("", buffer, 8));
}

TEST(HostText, RecognisesUtf8) {
  EXPECT_TRUE(weftline_core::is_utf8("16'"));
  EXPECT_TRUE(weftline_core::is_utf8("1.00 \xc3\x97"));     // ×
  EXPECT_TRUE(weftline_core::is_utf8("\xf0\x9f\x8e\xb9"));  // 🎹
  EXPECT_FALSE(weftline_core::is_utf8("\xff"));
  EXPECT_FALSE(weftline_core::is_utf8("\xc3"));              // truncated
  EXPECT_FALSE(weftline_core::is_utf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(weftline_core::is_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(weftline_core::is_utf8("\xf4\x90\x80\x80"));  // past U+10FFFF
}

// A product whose table has two rows with id 5.
const std::array<ParamSpec, 2> BAD_TABLE = {ParamSpec::continuous("Left", 0, 1, 0).id(5),
                                            ParamSpec::continuous("Right", 0, 1, 0).id(5)};
const weftline_shell::ProductInfo BAD_UI{"v", "Bad", "1", BAD_TABLE};
// CLAP feature lists end with a null pointer, so this one is empty.
constexpr const char* NO_FEATURES[] = {nullptr};
const weftline_shell::WeftlinePlugin BAD_PLUGIN{"test.bad", "Bad", NO_FEATURES, &BAD_UI,
                                               [](float) -> std::unique_ptr<weftline_bridge::Engine> {
                                                 // No engine is needed, since this product is taken
                                                 // no further than a refused init and activate.
                                                 return nullptr;
                                               }};
const clap_plugin_entry_t BAD_ENTRY = weftline_clap::entry_for<BAD_PLUGIN>();

// create_plugin succeeds even with the bad table; init is where it is refused. The detail goes to
// standard error and a short line to the host's log.
TEST(InstanceInit, DuplicateIdsFailInitWithOneStderrLine) {
  weftline_host::Host host;
  ASSERT_TRUE(BAD_ENTRY.init(""));
  const auto* factory = static_cast<const clap_plugin_factory_t*>(BAD_ENTRY.get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin_t* plugin = factory->create_plugin(factory, host.clap(), "test.bad");
  ASSERT_NE(plugin, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(plugin->init(plugin));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "test.bad: params \"Left\" and \"Right\" share id 5. Param ids must be unique\n");
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "invalid parameter table (details on stderr)"));
  EXPECT_FALSE(plugin->activate(plugin, 48000, 1, 64));  // unusable, and says so
  EXPECT_TRUE(host.logged(CLAP_LOG_HOST_MISBEHAVING));
  // CLAP requires destroy even after a failed init, and it must come before the entry's deinit.
  plugin->destroy(plugin);
  BAD_ENTRY.deinit();
}

// With no log extension, report falls back to report_stderr, which puts the plug-in id before the
// message and a newline after it. Capture starts once the instance exists, so only the refused
// get_value call is compared.
TEST(Reports, GoToStderrWhenTheHostHasNoLog) {
  weftline_host::Host host(weftline_host::HostOffers{.log = false});
  test_product::Instance instance(host);
  double value = 0.0;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(instance.params()->get_value(instance.plugin, CLAP_INVALID_ID, &value));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "test.product: Invalid param_id\n");
  EXPECT_TRUE(host.logs.empty());
}

}  // namespace
