// Calls a hostile host once made, replayed through the built plug-in: whatever the input, every
// output sample stays finite and bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "plugin_fixture.hpp"
#include "weftline_host/call_record.hpp"

namespace {

// Sixteen loud resonant voices with the limiter off and the gain at its top reach about 16 (a
// hostile host found that); a filter or feedback loop running away passes this within a block.
constexpr float BOUND = 256.0f;

class HostileRecord : public PluginTest, public testing::WithParamInterface<const char*> {};

TEST_P(HostileRecord, KeepsEveryOutputSampleFiniteAndBounded) {
  std::ifstream file(std::string(ZORBEL_RECORDS_DIR) + "/" + GetParam());
  ASSERT_TRUE(file) << GetParam();
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = weftline_host::parse_call_record(text.str());
  ASSERT_TRUE(parsed) << parsed.error();
  int processes = 0;
  weftline_host::replay(*plugin, *parsed,
                        [&](const weftline_host::RecordedCall& call,
                            const weftline_host::AudioOut& out) {
                          ++processes;
                          for (const auto& channel : out.data) {
                            for (uint32_t i = 0; i < call.frames; ++i) {
                              ASSERT_TRUE(std::isfinite(channel[i]) &&
                                          std::fabs(channel[i]) <= BOUND)
                                  << "line " << call.line << ", frame " << i << ": "
                                  << channel[i];
                            }
                          }
                        });
  EXPECT_GT(processes, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, HostileRecord,
                         testing::Values("hostile-host-nan.rec", "hostile-host-nan-2.rec",
                                         "hostile-host-runaway.rec"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p != '.'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(CallRecord, NamesTheLineAndReasonOfWhatItCannotRead) {
  const auto bad = [](const char* text) {
    auto parsed = weftline_host::parse_call_record(text);
    return parsed ? std::string() : parsed.error();
  };
  EXPECT_EQ(bad("activate 48000 1 64\nwobble\n"), "line 2: unknown call \"wobble\"");
  EXPECT_EQ(bad("process 0 64 - 2 18000000000000000000000000000000000000000000f03f\n"),
            "line 1: the event count does not match the events");
  EXPECT_EQ(bad("process 0 64 - 1 1800\n"), "line 1: event 1 is not the hex of one event");
  EXPECT_EQ(bad("load -1 5g\n"), "line 1: load takes a failure offset and the chunk's hex");
  EXPECT_EQ(bad("\nactivate 48000 1\n"), "line 2: activate takes a rate and two frame counts");
}

}  // namespace
