// The state chunk through PolyZorbel.clap and the host library: the saved layout, loading older
// and broken chunks, short reads, and automation that plays back the same after a reload.
#include <bit>
#include <cmath>
#include <cstring>

#include "plugin_fixture.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::OutputEvents;
using Bytes = std::vector<uint8_t>;

// Builds state chunks byte by byte and loads them, to pin the layout independently of the
// plug-in's own writer. A chunk is the magic, a version, a record count and then records of id and
// float; version 2 adds a zoom float, and version 3 adds counted text pairs after it. The tests
// change parameters with flushed events, save or build a chunk, load it, and compare every
// parameter value before and after. The last one also compares the audio of two instances.
// Integers go in lowest byte first.
void u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Writes the float's exact bits, in the same byte order as the integers.
void f32(Bytes& b, float v) { u32(b, std::bit_cast<uint32_t>(v)); }
// Twelve bytes, after which the records begin. The caller must append as many records as `count`
// says.
Bytes header(uint32_t version, uint32_t count) {
  Bytes b = {'W', 'F', 'T', 'L'};
  u32(b, version);
  u32(b, count);
  return b;
}

class StateTest : public PluginTest {
 protected:
  // Every parameter's value as the host reads it.
  std::vector<double> values(weftline_host::Plugin& p) const {
    std::vector<double> v;
    // NaN equals nothing, itself included, so a parameter that cannot be read makes any comparison
    // of these vectors fail. Ids start at 1, so id 9 is at index 8.
    for (clap_id id = 1; id <= 117; ++id) v.push_back(p.param_value(id).value_or(NAN));
    return v;
  }
  std::vector<double> defaults() const {
    std::vector<double> v;
    for (uint32_t i = 0; i < 117; ++i) v.push_back(plugin->param_info(i)->default_value);
    return v;
  }
  void automate(weftline_host::Plugin& p, std::vector<std::pair<clap_id, double>> changes) {
    EventList events;
    for (auto [id, value] : changes) events.param(0, id, value);
    OutputEvents out;
    // Flush hands over parameter changes without rendering audio, so the plug-in need not be
    // activated.
    p.flush(events.all(), &out);
  }
};

TEST_F(StateTest, DefaultChunkHasTheVersion3Layout) {
  const auto bytes = plugin->save_state();
  ASSERT_TRUE(bytes);
  // Each string has a two-byte length before it, so this comes to 4 + 9 + 3 = 16 bytes.
  const std::size_t pairs = 4 + (2 + 7) + (2 + 1);  // count, then "page.fx" = "0"
  // 12 for the header, 936 for the records, 4 for the zoom and 16 for the pairs make 968.
  EXPECT_EQ(bytes->size(), 12u + 117 * 8 + 4 + pairs);
  EXPECT_EQ(Bytes(bytes->begin(), bytes->begin() + 12),
            (Bytes{'W', 'F', 'T', 'L', 3, 0, 0, 0, 0x75, 0, 0, 0}));
  Bytes first_record(bytes->begin() + 12, bytes->begin() + 20);
  Bytes expected;
  u32(expected, 1);
  f32(expected, static_cast<float>(plugin->param_info(0)->default_value));
  EXPECT_EQ(first_record, expected);
}

TEST_F(StateTest, SaveLoadSaveIsByteIdenticalEvenWithOneByteReads) {
  automate(*plugin, {{4, 0.7}, {30, 5.0}, {93, -6.0}, {104, 3.0}});
  const auto first = plugin->save_state();
  ASSERT_TRUE(first);
  auto other = create();
  ASSERT_TRUE(other->init());
  // The 1 limits each read to one byte, so the loader has to keep reading until it has the whole
  // chunk.
  ASSERT_TRUE(other->load_state(*first, 1));
  EXPECT_EQ(other->save_state(), first);
  EXPECT_EQ(values(*other), values(*plugin));
  // Exactly one rescan and one flush request are expected for the load; the broken chunks below
  // must cause neither.
  EXPECT_EQ(host.rescans, std::vector<uint32_t>{CLAP_PARAM_RESCAN_VALUES});
  EXPECT_EQ(host.flush_requests, 1);
}

TEST_F(StateTest, Version1ChunkSetsItsRowsAndDefaultsTheRest) {
  // Parameter 4 is not in the chunk below, so its 0.7 must go back to the default; 9 is there and
  // must take the chunk's value.
  automate(*plugin, {{4, 0.7}, {9, 1.0}});
  Bytes v1 = header(1, 2);
  u32(v1, 9);
  f32(v1, 2.0f);
  u32(v1, 10);
  f32(v1, 0.25f);
  ASSERT_TRUE(plugin->load_state(v1));
  std::vector<double> expected = defaults();
  expected[8] = 2.0;
  expected[9] = 0.25;
  EXPECT_EQ(values(*plugin), expected);
  EXPECT_FALSE(host.logged(CLAP_LOG_ERROR));
}

TEST_F(StateTest, Version2ChunkLoadsWithItsZoom) {
  Bytes v2 = header(2, 1);
  u32(v2, 4);
  f32(v2, 0.5f);
  f32(v2, 1.1f);
  ASSERT_TRUE(plugin->load_state(v2));
  EXPECT_EQ(plugin->param_value(4), 0.5);
  const auto saved = plugin->save_state();
  float zoom = 0.0f;
  // The zoom follows the 12 header bytes and 117 records of 8, at offset 948.
  std::memcpy(&zoom, saved->data() + 12 + 117 * 8, 4);
  EXPECT_EQ(zoom, 1.0f);  // snapped to the nearest step
}

TEST_F(StateTest, BrokenChunksAreReportedAndChangeNothing) {
  automate(*plugin, {{4, 0.7}});
  const auto good = plugin->save_state();
  ASSERT_TRUE(good);
  const auto before = values(*plugin);
  Bytes newer = *good;
  // Byte 4 is the lowest byte of the version, which turns 3 into 4 and leaves the rest valid.
  newer[4] = 4;
  // The last pair's value takes three bytes, so this cut falls inside its length.
  Bytes cut_in_pairs(good->begin(), good->end() - 2);
  struct Case {
    Bytes bytes;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {{'W', 'F', 'T'}, "not weftline state (bad magic)"},
      {{'W', 'F', 'T', 'L', 3, 0, 0, 0}, "state is truncated"},
      {newer, "state version 4 is newer than this build supports (3)"},
      {cut_in_pairs, "state is truncated"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so an earlier case's log entry cannot satisfy the check.
    host.logs.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(plugin->load_state(c.bytes));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "labs.ostrel.weftline.zorbel: " + c.detail + "\n");
    EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "invalid state (details on stderr)")) << c.detail;
    EXPECT_EQ(values(*plugin), before) << c.detail;
  }
  EXPECT_TRUE(host.rescans.empty());
  EXPECT_EQ(host.flush_requests, 0);
}

// The host records automation against parameter ids, saves the project and reopens it.
TEST_F(StateTest, AutomationPlaysBackIdenticallyAfterAReload) {
  EventList song;
  for (int i = 0; i < 16; ++i) {
    const uint64_t t = static_cast<uint64_t>(i) * 3000;
    // Keys step by 5 and wrap within 24: i = 4 gives 68 and i = 5 gives 49. Each note lasts 2500
    // of its 3000 frames.
    song.note_on(t, static_cast<int16_t>(48 + (i * 5) % 24), 0.8).note_off(t + 2500, static_cast<int16_t>(48 + (i * 5) % 24));
    song.param(t + 100, 10, 0.2 + 0.05 * i);  // Low Pass
    song.param(t + 700, 4, (i % 4) / 4.0);     // Balance
  }
  auto render = [&](weftline_host::Plugin& p) {
    EXPECT_TRUE(p.activate(48000.0, 1, 512));
    p.start_processing();
    std::vector<float> left;
    // Runs 94 blocks, or 48128 frames, which takes in the last event at frame 47500.
    for (uint64_t start = 0; start < 48000; start += 512) {
      AudioOut out(2, 512);
      EXPECT_EQ(p.process(512, song.block(start, 512), &out), CLAP_PROCESS_CONTINUE);
      left.insert(left.end(), out.data[0].begin(), out.data[0].end());
    }
    p.stop_processing();
    p.deactivate();
    return left;
  };
  automate(*plugin, {{30, 4.0}, {96, 0.5}, {93, -3.0}});
  // Saved before the first render, because the song's automation moves parameters 4 and 10 and the
  // second instance must start where the first did.
  const auto saved = plugin->save_state();
  ASSERT_TRUE(saved);
  const auto first = render(*plugin);
  const auto after_first = values(*plugin);

  auto reopened = create();
  ASSERT_TRUE(reopened->init());
  ASSERT_TRUE(reopened->load_state(*saved));
  const auto second = render(*reopened);
  EXPECT_EQ(second, first);
  EXPECT_EQ(values(*reopened), after_first);  // the automation left both at the same values
  // Equal takes could still both hold infinities, which compare equal.
  for (float v : first) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
