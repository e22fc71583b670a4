// The LV2 build plays as the CLAP build does: the demo phrase as the same MIDI bytes at the same
// frames gives the same samples through both, and so does a time:Position's tempo against the
// CLAP transport's; a control port moved between blocks is heard from the next block; run
// allocates nothing; garbage in the atom input does no harm.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.hpp"
#include "lv2_host.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_lv2/ports.hpp"
#include "zorbel/params.hpp"

namespace {

constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 512;

struct Midi {
  uint64_t frame;
  uint8_t status, data1, data2;
};

// The demo phrase as MIDI: a progression under a melody at 120 BPM, with a pitch bend.
std::vector<Midi> demo_phrase() {
  const double beat = 0.5 * RATE;
  auto at = [&](double beats) { return static_cast<uint64_t>(std::llround(beats * beat)); };
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  std::vector<Midi> events;
  for (int bar = 0; bar < 4; ++bar) {
    for (int key : chords[bar]) {
      events.push_back({at(bar * 4.0), 0x90, static_cast<uint8_t>(key), 89});
      events.push_back({at(bar * 4.0 + 3.8), 0x80, static_cast<uint8_t>(key), 38});
    }
  }
  const int melody[] = {76, 74, 72, 74, 76, 76, 76, 74, 74, 74, 76, 79, 76, 74, 72, 71};
  for (int i = 0; i < 16; ++i) {
    events.push_back({at(i), 0x90, static_cast<uint8_t>(melody[i]), 114});
    events.push_back({at(i + 0.9), 0x80, static_cast<uint8_t>(melody[i]), 64});
  }
  events.push_back({at(8), 0xE0, 0x00, 0x50});
  events.push_back({at(9), 0xE0, 0x00, 0x40});
  std::stable_sort(events.begin(), events.end(),
                   [](const Midi& a, const Midi& b) { return a.frame < b.frame; });
  return events;
}

constexpr uint64_t TOTAL = static_cast<uint64_t>(17 * 0.5 * RATE);

// What a render sets before the phrase: rows by name at frame 0, and the host's tempo.
struct Take {
  std::vector<std::pair<std::string_view, float>> rows;
  double tempo_bpm = 120.0;
};

std::size_t row_named(std::string_view name) {
  for (std::size_t row = 0; row < zorbel::PARAMS.size(); ++row) {
    if (zorbel::PARAMS[row].name == name) return row;
  }
  ADD_FAILURE() << "no row " << name;
  return 0;
}

std::vector<float> render_clap(const std::vector<Midi>& phrase, const Take& setup = {}) {
  auto library = weftline_host::Library::open(POLYZORBEL_CLAP);
  EXPECT_TRUE(library) << library.error();
  if (!library) return {};
  weftline_host::Host host;
  auto created = weftline_host::Plugin::create(**library, host);
  EXPECT_TRUE(created);
  if (!created) return {};
  weftline_host::Plugin& plugin = **created;
  EXPECT_TRUE(plugin.init());
  EXPECT_TRUE(plugin.activate(RATE, 1, BLOCK));
  EXPECT_TRUE(plugin.start_processing());
  weftline_host::EventList events;
  for (const auto& [name, value] : setup.rows) {
    events.param(0, *zorbel::PARAMS[row_named(name)].id(), value);
  }
  for (const Midi& m : phrase) events.midi(m.frame, m.status, m.data1, m.data2);
  weftline_host::AudioOut out(2, BLOCK);
  weftline_host::Transport transport;
  transport.tempo = setup.tempo_bpm;
  std::vector<float> samples;
  for (uint64_t pos = 0; pos < TOTAL; pos += BLOCK) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(BLOCK, TOTAL - pos));
    plugin.process(n, events.block(pos, n), &out, nullptr, transport);
    for (uint32_t i = 0; i < n; ++i) {
      samples.push_back(out.data[0][i]);
      samples.push_back(out.data[1][i]);
    }
  }
  plugin.stop_processing();
  plugin.deactivate();
  return samples;
}

// A time:Position object with only time:beatsPerMinute, as an atom event's body.
lv2_test::Event position(lv2_test::Features& features, float bpm) {
  const uint32_t words[] = {0,
                            features.map(LV2_TIME__Position),
                            features.map(LV2_TIME__beatsPerMinute),
                            0,
                            sizeof(float),
                            features.map(LV2_ATOM__Float)};
  std::vector<uint8_t> body(sizeof words + 8, 0);
  std::memcpy(body.data(), words, sizeof words);
  std::memcpy(body.data() + sizeof words, &bpm, sizeof bpm);
  return {0, features.map(LV2_ATOM__Object), body};
}

std::vector<float> render_lv2(const std::vector<Midi>& phrase, const Take& setup = {}) {
  lv2_test::World world;
  lv2_test::Features features;
  lv2_test::Instance instance(world, features, RATE, BLOCK);
  EXPECT_TRUE(instance.ok());
  if (!instance.ok()) return {};
  const auto symbols = weftline_lv2::port_symbols(zorbel::PARAMS);
  for (const auto& [name, value] : setup.rows) instance.control(symbols[row_named(name)]) = value;
  std::vector<float> samples;
  std::size_t next = 0;
  for (uint64_t pos = 0; pos < TOTAL; pos += BLOCK) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(BLOCK, TOTAL - pos));
    std::vector<lv2_test::Event> block;
    // The host tells the tempo once; 120 is the default, as for CLAP without a transport tempo.
    if (pos == 0 && setup.tempo_bpm != 120.0) {
      block.push_back(position(features, static_cast<float>(setup.tempo_bpm)));
    }
    for (; next < phrase.size() && phrase[next].frame < pos + n; ++next) {
      const Midi& m = phrase[next];
      block.push_back({static_cast<uint32_t>(m.frame - pos), 0, {m.status, m.data1, m.data2}});
    }
    instance.run(n, block);
    for (uint32_t i = 0; i < n; ++i) {
      samples.push_back(instance.left()[i]);
      samples.push_back(instance.right()[i]);
    }
  }
  return samples;
}

TEST(Lv2Render, TheDemoPhraseEqualsTheClapRenderSampleForSample) {
  const auto phrase = demo_phrase();
  const std::vector<float> clap = render_clap(phrase);
  const std::vector<float> lv2 = render_lv2(phrase);
  ASSERT_EQ(clap.size(), 2 * TOTAL);
  ASSERT_EQ(lv2.size(), clap.size());
  float peak = 0.0f;
  for (const float x : lv2) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.05f) << "the phrase is heard";
  std::size_t first_difference = clap.size();
  for (std::size_t i = 0; i < clap.size(); ++i) {
    if (std::memcmp(&clap[i], &lv2[i], sizeof(float)) != 0) {
      first_difference = i;
      break;
    }
  }
  EXPECT_EQ(first_difference, clap.size())
      << "first differing sample at frame " << first_difference / 2;
}

// Index of the first sample where two renders differ, or their size.
std::size_t first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
  }
  return std::min(a.size(), b.size());
}

TEST(Lv2Render, TheTempoOfATimePositionIsTheClapTransportsTempo) {
  // A tempo-synced delay makes the tempo audible.
  const Take synced{{{"Delay On", 1.0f}, {"Delay Sync", 1.0f}}, 90.0};
  const auto phrase = demo_phrase();
  const std::vector<float> clap = render_clap(phrase, synced);
  const std::vector<float> lv2 = render_lv2(phrase, synced);
  ASSERT_EQ(lv2.size(), clap.size());
  EXPECT_EQ(first_difference(clap, lv2), clap.size()) << "the same samples at 90 BPM";
  Take at_120 = synced;
  at_120.tempo_bpm = 120.0;
  EXPECT_LT(first_difference(render_lv2(phrase, at_120), lv2), lv2.size()) << "the tempo was heard";
}

// Two notes on the member channels 2 and 3 of an MPE lower zone; only channel 2 bends.
std::vector<Midi> mpe_phrase(bool configured) {
  std::vector<Midi> events;
  if (configured) {  // the MPE Configuration Message: RPN 6 on the manager channel, 15 members
    events.push_back({0, 0xB0, 101, 0});
    events.push_back({0, 0xB0, 100, 6});
    events.push_back({0, 0xB0, 6, 15});
  }
  events.push_back({0, 0x91, 57, 100});
  events.push_back({0, 0x92, 64, 100});
  events.push_back({static_cast<uint64_t>(RATE), 0xE1, 0x00, 0x50});
  events.push_back({static_cast<uint64_t>(3 * RATE), 0x81, 57, 64});
  events.push_back({static_cast<uint64_t>(3 * RATE), 0x82, 64, 64});
  return events;
}

TEST(Lv2Render, MpeOnMemberChannelsPlaysAsInTheClapBuild) {
  const std::vector<float> clap = render_clap(mpe_phrase(true));
  const std::vector<float> lv2 = render_lv2(mpe_phrase(true));
  ASSERT_EQ(lv2.size(), clap.size());
  EXPECT_EQ(first_difference(clap, lv2), clap.size()) << "the same samples with an MPE zone";
  // Without the zone the bend is the channel's plain pitch bend (±2 over every voice), so the
  // renders part where the member channel's ±48 bend begins.
  EXPECT_LT(first_difference(render_lv2(mpe_phrase(false)), lv2), lv2.size())
      << "the zone was heard";
}

// The port symbol of the first row of that name.
std::string symbol_named(std::string_view name) {
  const auto symbols = weftline_lv2::port_symbols(zorbel::PARAMS);
  for (std::size_t row = 0; row < zorbel::PARAMS.size(); ++row) {
    if (zorbel::PARAMS[row].name == name) return symbols[row];
  }
  ADD_FAILURE() << "no row " << name;
  return {};
}

// The block's peak of the left channel.
float peak_of(const lv2_test::Instance& instance, uint32_t frames) {
  float peak = 0.0f;
  for (uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(instance.left()[i]));
  return peak;
}

TEST(Lv2Render, AControlPortMovedBetweenBlocksIsHeardFromTheNextBlock) {
  lv2_test::World world;
  lv2_test::Features features;
  lv2_test::Instance instance(world, features, RATE, BLOCK);
  ASSERT_TRUE(instance.ok());
  instance.run(BLOCK, {{0, 0, {0x90, 60, 110}}});
  for (int i = 0; i < 20; ++i) instance.run(BLOCK);
  const float before = peak_of(instance, BLOCK);
  ASSERT_GT(before, 0.01f);
  instance.control(symbol_named("Gain")) = 0.0f;
  instance.run(BLOCK);
  const float after = peak_of(instance, BLOCK);
  EXPECT_LT(after, 0.5f * before) << "the level falls within the first block after the move";
}

TEST(Lv2Render, RunAllocatesNothing) {
  lv2_test::World world;
  lv2_test::Features features;
  lv2_test::Instance instance(world, features, RATE, BLOCK);
  ASSERT_TRUE(instance.ok());
  // Keys held, so the engine renders every block; the first run maps the host's URIs.
  instance.run(BLOCK, {{0, 0, {0x90, 48, 100}}, {0, 0, {0x90, 55, 100}}});
  const std::vector<lv2_test::Event> none;
  float& cutoff = instance.control(symbol_named("Low Pass"));
  const std::size_t allocations = alloc_counter::allocations_during([&] {
    for (int i = 0; i < 200; ++i) {
      if (i % 10 == 0) cutoff = static_cast<float>(i % 100);
      instance.run(BLOCK, none);
    }
  });
  EXPECT_EQ(allocations, 0u);
}

TEST(Lv2Render, GarbageInTheAtomInputDoesNoHarm) {
  lv2_test::World world;
  lv2_test::Features features;
  lv2_test::Instance instance(world, features, RATE, BLOCK);
  ASSERT_TRUE(instance.ok());
  const LV2_URID object = features.map(LV2_ATOM__Object);
  const LV2_URID position = features.map(LV2_TIME__Position);
  const LV2_URID bpm = features.map(LV2_TIME__beatsPerMinute);
  const LV2_URID float_type = features.map(LV2_ATOM__Float);
  // A position object whose tempo property claims more bytes than the object has.
  std::vector<uint8_t> lying(8 + 16 + 4, 0);
  const uint32_t body[] = {0, position, bpm, 0, 4000, float_type};
  std::memcpy(lying.data(), body, sizeof body);
  const std::vector<std::vector<lv2_test::Event>> blocks = {
      {{0, 0, {}}, {3, 0, {0x90}}, {5, 0, {0xF0, 1, 2, 3, 4, 5, 6, 7, 8}}},
      {{100000, 0, {0x90, 64, 100}}, {7, 0, {0x90, 200, 255}}},
      {{0, object, {1, 2, 3}}, {0, object, lying}, {0, 12345, {1, 2, 3, 4}}},
      {{0, position, std::vector<uint8_t>(64, 0xff)}},
  };
  for (const auto& block : blocks) {
    instance.run(BLOCK, block);
    for (uint32_t i = 0; i < BLOCK; ++i) {
      ASSERT_TRUE(std::isfinite(instance.left()[i]) && std::isfinite(instance.right()[i]));
    }
  }
  EXPECT_TRUE(features.log.empty()) << features.log.front();
}

}  // namespace
