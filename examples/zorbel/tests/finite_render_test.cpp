// Every factory preset and a grid of envelope, filter and matrix settings, played at the rates
// hosts use: every output sample is finite and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/poly_engine.hpp"
#include "zorbel_engine/rows.hpp"

namespace zorbel {
namespace {

using weftline_bridge::NoteEvent;
using weftline_bridge::NoteOff;
using weftline_bridge::NoteOn;
using weftline_bridge::PitchBend;
using zorbel_engine::PolyEngine;
namespace row = zorbel_engine::row;
namespace source = zorbel_engine::source;
namespace dest = zorbel_engine::dest;

// What a played patch reaches with the limiter off stays far below this; a runaway passes it
// within a block.
constexpr float BOUND = 256.0f;
#ifdef WEFTLINE_SANITIZE
// The sanitizers look at memory, not numbers: one rate that has shown faults and every fourth
// case are enough there.
const std::vector<double> RATES = {96000.0};
constexpr size_t STRIDE = 4;
#else
const std::vector<double> RATES = {44100.0, 48000.0, 96000.0, 192000.0};
constexpr size_t STRIDE = 1;
#endif

struct Timed {
  double seconds;
  NoteEvent event;
};

// Chords with a melody over them, a cluster that steals voices, a bend: banks wake, sleep and
// wake again while envelopes are still moving.
std::vector<Timed> phrase() {
  std::vector<Timed> events;
  const uint8_t chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    for (uint8_t key : chords[bar]) {
      events.push_back({bar * 0.5, NoteOn{0, key, 0.7f}});
      events.push_back({bar * 0.5 + 0.45, NoteOff{0, key, 0.3f}});
    }
  }
  const uint8_t melody[] = {76, 74, 72, 74, 76, 76, 76, 74, 74, 74, 76, 79, 76, 74, 72, 71};
  for (int i = 0; i < 16; ++i) {
    events.push_back({i * 0.125, NoteOn{0, melody[i], 0.9f}});
    events.push_back({i * 0.125 + 0.1, NoteOff{0, melody[i], 0.5f}});
  }
  for (uint8_t key = 40; key < 58; ++key) events.push_back({1.0, NoteOn{0, key, 0.05f}});
  for (uint8_t key = 40; key < 58; ++key) events.push_back({1.3, NoteOff{0, key, 0.0f}});
  events.push_back({1.2, PitchBend{0, 12288, 0.5f}});
  events.push_back({1.4, PitchBend{0, 8192, 0.0f}});
  for (uint8_t key : {64, 67, 71}) {
    events.push_back({2.2, NoteOn{0, key, 0.8f}});
    events.push_back({2.6, NoteOff{0, key, 0.0f}});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Timed& a, const Timed& b) { return a.seconds < b.seconds; });
  return events;
}

constexpr double LENGTH_S = 3.0;

// Plays the phrase; the first bad sample's time and value, or an empty text.
std::string play(double rate, const std::function<void(PolyEngine&)>& patch) {
  auto engine = PolyEngine::build(rate);
  if (!engine) return "the engine could not be built";
  patch(*engine);
  const std::vector<Timed> events = phrase();
  const auto total = static_cast<size_t>(LENGTH_S * rate);
  constexpr size_t BLOCK = 500;  // not a multiple of the control period
  std::vector<float> left(BLOCK), right(BLOCK);
  size_t next = 0;
  for (size_t pos = 0; pos < total;) {
    while (next < events.size() && events[next].seconds * rate <= static_cast<double>(pos)) {
      engine->note(events[next++].event);
    }
    size_t n = std::min(BLOCK, total - pos);
    if (next < events.size()) {
      const auto due = static_cast<size_t>(std::ceil(events[next].seconds * rate));
      n = std::min(n, std::max<size_t>(due - pos, 1));
    }
    const std::span<float> channels[2] = {std::span(left).first(n), std::span(right).first(n)};
    engine->process(channels);
    for (size_t i = 0; i < n; ++i) {
      for (float x : {left[i], right[i]}) {
        if (!std::isfinite(x) || std::fabs(x) > BOUND) {
          return std::to_string(static_cast<double>(pos + i) / rate) + " s: " + std::to_string(x);
        }
      }
    }
    pos += n;
  }
  return {};
}

class FiniteRender : public testing::TestWithParam<double> {};

TEST_P(FiniteRender, EveryFactoryPreset) {
  const double rate = GetParam();
  for (size_t i = 0; i < FACTORY_PRESETS.size(); i += STRIDE) {
    const auto& preset = FACTORY_PRESETS[i];
    const auto parsed = weftline_model::Preset::parse(preset.text);
    ASSERT_TRUE(parsed) << preset.name;
    const std::vector<float> values = parsed->values_for(PARAMS);
    EXPECT_EQ(play(rate,
                   [&](PolyEngine& e) {
                     for (uint32_t r = 0; r < values.size(); ++r) e.set_param(r, values[r]);
                   }),
              "")
        << preset.name << " at " << rate << " Hz";
  }
}

void slot(PolyEngine& e, int n, uint8_t from, uint8_t to, float depth) {
  const uint32_t first = row::MOD_FIRST + 7 * static_cast<uint32_t>(n);
  e.set_param(first + 0, 1.0f);
  e.set_param(first + 1, from);
  e.set_param(first + 2, to);
  e.set_param(first + 6, depth);
}

// The settings that shape the envelope and what it drives, at their corners and in between.
TEST_P(FiniteRender, EnvelopeFilterAndMatrixGrid) {
  const double rate = GetParam();
  const std::function<void(PolyEngine&)> matrices[] = {
      [](PolyEngine&) {},
      [](PolyEngine& e) {
        slot(e, 0, source::ENV, dest::CUTOFF, 1.0f);
        slot(e, 1, source::VELOCITY, dest::ATTACK, -1.0f);
        slot(e, 2, source::LFO, dest::RESO, 1.0f);
      },
      [](PolyEngine& e) {
        slot(e, 0, source::ENV, dest::DECAY, 1.0f);
        slot(e, 1, source::KEY, dest::LOW_PASS, -1.0f);
        slot(e, 2, source::ENV, dest::PITCH, 1.0f);
      },
  };
  size_t combination = 0;
  for (float attack : {0.6f, 1.0f}) {
    for (float decay : {0.3f, 1.0f}) {
      for (bool long_times : {false, true}) {
        for (bool sustain : {false, true}) {
          for (float env : {0.5f, 1.0f}) {
            for (float reso : {0.0f, 1.0f}) {
              // The matrices take turns across the grid.
              const size_t m = combination % std::size(matrices);
              if (combination++ % STRIDE != 0) continue;
              const auto patch = [&](PolyEngine& e) {
                e.set_param(row::ATTACK, attack);
                e.set_param(row::DECAY, decay);
                e.set_param(row::LONG, long_times ? 1.0f : 0.0f);
                e.set_param(row::SUSTAIN, sustain ? 1.0f : 0.0f);
                e.set_param(row::ENV, env);
                e.set_param(row::RESO, reso);
                matrices[m](e);
              };
              EXPECT_EQ(play(rate, patch), "")
                  << "attack " << attack << ", decay " << decay << ", long " << long_times
                  << ", sustain " << sustain << ", env " << env << ", reso " << reso
                  << ", matrix " << m << " at " << rate << " Hz";
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FiniteRender, testing::ValuesIn(RATES),
                         [](const testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

}  // namespace
}  // namespace zorbel
