// Banks rendered side by side in blocks, in every instruction-set form the CPU has, give the very
// bits of each bank rendered alone one sample at a time in the plain form; so does the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "bank_signal.hpp"
#include "zorbel_engine/bank.hpp"
#include "zorbel_engine/poly_engine.hpp"
#include "zorbel_engine/rows.hpp"

namespace zorbel_engine {
namespace {

using bank_signal::key_pitch;
using bank_signal::LaneSetup;

constexpr double RATE = 48000.0;
constexpr int BANK_COUNT = 5;
constexpr int SAMPLES = 1200;

// A form wider than this CPU runs falls back to the widest it has, so its cases pass without
// proving anything: say so once in the log.
void log_forms_not_run() {
  static const bool logged = [] {
    for (Simd form : SIMD_FORMS) {
      if (form > simd_supported()) {
        std::printf("[   NOTE   ] this CPU cannot run the %s form: its cases ran as %s\n",
                    simd_name(form), simd_name(simd_supported()));
      }
    }
    return true;
  }();
  (void)logged;
}

// Bit patterns, so that -0 against +0 or two different NaNs count as differences.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A different voice on every lane of every bank; `odd` banks play another waveform, so that
// groups form only among equal routines.
LaneSetup lane_setup(Wave wave, Select select, int bank, int lane) {
  LaneSetup s;
  const int v = 4 * bank + lane;
  s.panel.wave = wave;
  s.panel.select = select;
  s.panel.effect = v % 5 != 4;
  s.panel.balance = 0.1 + 0.045 * v;
  s.panel.vco2_interval = 0.05 * v;
  s.panel.reso = 0.05 * v;
  s.panel.low_pass = 9.5 - 0.3 * v;
  s.panel.high_pass = 0.2 * v;
  s.panel.env = 0.5;
  s.panel.scale = static_cast<uint8_t>(v % 5);
  s.env = 0.04 * v;
  s.pitch_oct = key_pitch(30 + 4 * v);
  s.amp = 1.0 - 0.03 * v;
  return s;
}

struct Rig {
  std::vector<PathBank> banks;
  std::vector<std::vector<LaneSetup>> setups;

  Rig(Wave wave, Select select, Wave odd_wave, Simd level) {
    banks.reserve(BANK_COUNT);
    for (int b = 0; b < BANK_COUNT; ++b) {
      std::array<AvalancheNoise, LANES> noises;
      for (int lane = 0; lane < LANES; ++lane) noises[lane] = AvalancheNoise(100 + 4 * b + lane);
      banks.emplace_back(noises, RATE);
      banks.back().set_simd(level);
      std::vector<LaneSetup> lanes;
      for (int lane = 0; lane < LANES; ++lane) {
        lanes.push_back(lane_setup(b % 2 == 1 ? odd_wave : wave, select, b, lane));
      }
      setups.push_back(lanes);
    }
  }

  void control(int b) {
    for (int lane = 0; lane < LANES; ++lane) {
      const LaneSetup& s = setups[b][lane];
      banks[b].control(lane, s.panel, s.pitch_oct, s.vco2_mod_oct, s.cutoff_vib_oct, s.env, s.amp);
    }
  }

  // Lane outputs as one sequence per bank.
  std::vector<std::vector<float>> one_at_a_time() {
    std::vector<std::vector<float>> out(BANK_COUNT);
    for (int i = 0; i < SAMPLES; ++i) {
      for (int b = 0; b < BANK_COUNT; ++b) {
        if (i % bank_signal::TICK == 0) control(b);
        const Lanes s = banks[b].render();
        out[b].insert(out[b].end(), {s[0], s[1], s[2], s[3]});
      }
    }
    return out;
  }

  // Runs of `run` samples between control ticks, the banks in `order` (which ones play, and in
  // what order they are handed over).
  std::vector<std::vector<float>> in_blocks(const std::vector<int>& order, int run) {
    std::vector<std::vector<float>> out(BANK_COUNT);
    std::vector<Lanes> buffers(static_cast<size_t>(BANK_COUNT * bank_signal::TICK));
    for (int i = 0; i < SAMPLES;) {
      const int n = std::min({run, SAMPLES - i, bank_signal::TICK - i % bank_signal::TICK});
      std::vector<PathBank*> banks_in;
      std::vector<Lanes*> outs;
      for (int b : order) {
        if (i % bank_signal::TICK == 0) control(b);
        banks_in.push_back(&banks[b]);
        outs.push_back(&buffers[static_cast<size_t>(b * bank_signal::TICK)]);
      }
      PathBank::render_banks(banks_in.data(), outs.data(), static_cast<int>(order.size()), n);
      for (int b : order) {
        for (int f = 0; f < n; ++f) {
          const Lanes s = buffers[static_cast<size_t>(b * bank_signal::TICK + f)];
          out[b].insert(out[b].end(), {s[0], s[1], s[2], s[3]});
        }
      }
      i += n;
    }
    return out;
  }
};

class GroupsMatchSingleBanks : public testing::TestWithParam<std::tuple<Wave, Select>> {};

TEST_P(GroupsMatchSingleBanks, EveryFormGivesThePlainBits) {
  const auto [wave, select] = GetParam();
  const Wave odd_wave = wave == Wave::Sawtooth ? Wave::ChorusII : Wave::Sawtooth;
  const auto expected = Rig(wave, select, odd_wave, Simd::Plain).one_at_a_time();
  for (const auto& lanes : expected) ASSERT_GT(bank_signal::peak(lanes), 0.01f);

  struct Case {
    Wave odd;
    std::vector<int> order;
    int run;
  };
  const std::vector<Case> cases = {
      {wave, {0, 1, 2, 3, 4}, 32},      // five alike: a group of four (or pairs) and one
      {wave, {4, 2, 0}, 7},             // three alike, handed over out of order, short runs
      {odd_wave, {0, 1, 2, 3, 4}, 32},  // two routines interleaved: groups of three and two
      {wave, {3}, 32},                  // one bank
  };
  log_forms_not_run();
  for (Simd level : SIMD_FORMS) {
    for (const Case& c : cases) {
      Rig rig(wave, select, c.odd, level);
      const auto reference =
          c.odd == odd_wave ? expected : Rig(wave, select, c.odd, Simd::Plain).one_at_a_time();
      const auto got = rig.in_blocks(c.order, c.run);
      for (int b : c.order) {
        EXPECT_TRUE(same_bits(got[b], reference[b]))
            << "level " << static_cast<int>(level) << " bank " << b << " run " << c.run;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    PathBank, GroupsMatchSingleBanks,
    testing::Combine(testing::Values(Wave::Triangle, Wave::Square, Wave::Sawtooth, Wave::ChorusI,
                                     Wave::ChorusII),
                     testing::Values(Select::Duet, Select::RingLo, Select::PitchedNoise,
                                     Select::WhiteNoise)));

// Ticks of a bank that does not render in between: control_idle() leaves what control() would.
TEST(PathBankIdleTicks, LeaveTheStateThatFullTicksWould) {
  auto input = [](int tick, int lane) {
    LaneSetup s = lane_setup(tick < 12 ? Wave::Sawtooth : Wave::Square, Select::Duet, 0, lane);
    s.panel.low_pass = 8.0 - 0.4 * tick;  // the cutoff smoothers keep moving while asleep
    s.panel.reso = 0.02 * tick;
    s.env = 1.0 / (1 + tick);
    s.pitch_oct += 0.01 * tick;
    s.amp = tick % 3 == 0 ? 0.0 : 0.5;
    return LaneInput{s.panel, s.pitch_oct, s.vco2_mod_oct, s.cutoff_vib_oct, s.env, s.amp};
  };
  for (const int awake_ticks : {0, 3}) {  // asleep from the start, and after playing
    std::array<AvalancheNoise, LANES> noises{AvalancheNoise(1), AvalancheNoise(2),
                                             AvalancheNoise(3), AvalancheNoise(4)};
    PathBank full(noises, RATE), skipping(noises, RATE);
    std::vector<float> full_out, skipping_out;
    auto render = [](PathBank& bank, std::vector<float>& out) {
      for (int i = 0; i < bank_signal::TICK; ++i) {
        const Lanes s = bank.render();
        out.insert(out.end(), {s[0], s[1], s[2], s[3]});
      }
    };
    int tick = 0;
    for (; tick < awake_ticks; ++tick) {
      for (int lane = 0; lane < LANES; ++lane) {
        full.control(lane, input(tick, lane));
        skipping.control(lane, input(tick, lane));
      }
      render(full, full_out);
      render(skipping, skipping_out);
    }
    for (; tick < awake_ticks + 15; ++tick) {  // asleep: no rendering
      for (int lane = 0; lane < LANES; ++lane) {
        full.control(lane, input(tick, lane));
        skipping.control_idle(lane, input(tick, lane));
      }
    }
    for (; tick < awake_ticks + 40; ++tick) {
      for (int lane = 0; lane < LANES; ++lane) {
        full.control(lane, input(tick, lane));
        skipping.control(lane, input(tick, lane));
      }
      render(full, full_out);
      render(skipping, skipping_out);
    }
    EXPECT_GT(bank_signal::peak(full_out), 0.01f);
    EXPECT_TRUE(same_bits(skipping_out, full_out)) << "awake ticks " << awake_ticks;
  }
}

// The whole engine, stacks starting and stopping so banks wake and sleep: every level the same.
TEST(PolyEngineSimd, EveryLevelRendersTheSameBlocks) {
  auto render = [](Simd level) {
    auto engine = PolyEngine::build(RATE);
    engine->set_simd(level);
    engine->set_param(row::EFFECT, 1.0f);
    engine->set_param(row::BALANCE, 0.6f);
    engine->set_param(row::RESO, 0.8f);
    engine->set_param(row::ENV, 0.6f);
    engine->set_param(row::LOW_PASS, 5.0f);
    engine->set_param(row::DECAY, 0.2f);
    engine->set_param(row::WIDTH, 2.0f);
    engine->set_param(row::SPREAD, 0.5f);
    std::vector<float> all, left(700), right(700);
    const uint8_t keys[] = {36, 43, 50, 57, 64, 71};
    for (int step = 0; step < 24; ++step) {
      if (step % 3 == 0) engine->note(weftline_bridge::NoteOn{0, keys[(step / 3) % 6], 0.8f});
      if (step % 4 == 3) engine->note(weftline_bridge::NoteOff{0, keys[(step / 4) % 6], 0.0f});
      if (step == 12) engine->set_param(row::WAVE, 3.0f);
      const size_t n = 61 + static_cast<size_t>(step * 97) % 600;
      const std::span<float> channels[2] = {std::span(left.data(), n), std::span(right.data(), n)};
      engine->process(channels);
      all.insert(all.end(), left.begin(), left.begin() + static_cast<long>(n));
      all.insert(all.end(), right.begin(), right.begin() + static_cast<long>(n));
    }
    return all;
  };
  log_forms_not_run();
  const auto plain = render(Simd::Plain);
  EXPECT_GT(bank_signal::peak(plain), 0.01f);
  EXPECT_TRUE(same_bits(render(Simd::Avx), plain));
  EXPECT_TRUE(same_bits(render(Simd::Avx512), plain));
}

}  // namespace
}  // namespace zorbel_engine
