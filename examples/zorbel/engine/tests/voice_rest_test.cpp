// Silent voices whose ticks have come to rest skip them: every patch and event sequence renders
// the same bits as an engine that ticks every voice, and voices do come to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "zorbel_engine/poly_engine.hpp"

namespace zorbel_engine {
namespace {

using weftline_bridge::Midi;
using weftline_bridge::NoteOff;
using weftline_bridge::NoteOn;
using weftline_bridge::PitchBend;

// A low rate keeps the eleven seconds short: a released voice needs seven seconds to rest, while
// its envelope decays through every normal double down to zero.
constexpr double RATE = 8000.0;
constexpr size_t BLOCK = 300;  // not a multiple of the tick, so events land inside runs
constexpr int at(double seconds) { return static_cast<int>(seconds * RATE / BLOCK); }
constexpr int BLOCKS = at(11.0);
constexpr int SECOND_PHRASE = at(10.0);

void slot(PolyEngine& e, int n, uint8_t source, uint8_t destination, float depth) {
  const uint32_t first = row::MOD_FIRST + 7 * static_cast<uint32_t>(n);
  e.set_param(first + 0, 1.0f);
  e.set_param(first + 1, source);
  e.set_param(first + 2, destination);
  e.set_param(first + 6, depth);
}

// How far voices come to rest: not at all (they read the LFO), only before they first play
// (something they read keeps changing), or also after playing.
enum class Rests { Never, BeforePlaying, AfterPlaying };

struct Case {
  const char* name;
  std::function<void(PolyEngine&)> patch;
  std::function<void(PolyEngine&, int block)> during;  // events at a block, after the common ones
  Rests rests;
  bool rests_beside_sound = false;  // an idle voice rests while its bank plays another
};

const Case CASES[] = {
    {"default patch", [](PolyEngine&) {}, [](PolyEngine&, int) {}, Rests::AfterPlaying, true},
    {"portamento, bends and the wheel while silent",
     [](PolyEngine& e) {
       e.set_param(row::PORTAMENTO, 1.0f);
       e.set_param(row::GLIDE_TIME, 0.6f);
       slot(e, 1, source::MOD_WHEEL, dest::CUTOFF, 0.5f);
     },
     [](PolyEngine& e, int block) {
       if (block == at(9.2)) e.note(PitchBend{0, 13926, 0.7f});
       if (block == at(9.3)) e.note(Midi{0xB0, 1, 90});
       if (block == at(9.6)) e.note(PitchBend{0, 5734, -0.3f});
     },
     Rests::AfterPlaying},
    {"stacks with envelope, key and random modulation",
     [](PolyEngine& e) {
       e.set_param(row::WIDTH, 2.0f);
       e.set_param(row::SPREAD, 0.6f);
       e.set_param(row::RESO, 0.7f);
       e.set_param(row::DECAY, 0.3f);
       e.set_param(row::BENDER, 1.0f);
       slot(e, 1, source::ENV, dest::CUTOFF, 0.8f);
       slot(e, 2, source::NOTE_RANDOM, dest::VCO2_PITCH, 0.4f);
       slot(e, 3, source::VELOCITY, dest::ATTACK, 0.5f);  // the envelope's times follow a slot
     },
     [](PolyEngine&, int) {}, Rests::AfterPlaying},
    {"repeat clock redrawing sample and hold",
     [](PolyEngine& e) {
       e.set_param(row::REPEAT, 1.0f);
       slot(e, 1, source::SAMPLE_HOLD, dest::LOW_PASS, -0.6f);  // the cutoffs never settle
     },
     [](PolyEngine& e, int block) {  // a chord reaching a voice that has never played
       if (block == at(9.5)) {
         for (uint8_t key : {64, 67, 71}) e.note(NoteOn{0, key, 0.8f});
       }
     },
     Rests::BeforePlaying},
    {"sample and hold redrawn while the voices rest",
     [](PolyEngine& e) {
       // A slow synced clock (4/1 at 104 bpm: 9.2 s) fires with the first key and once more in
       // the silence before the second phrase, with no event near: only the redraw itself can
       // wake the resting voices, whose cutoffs must then follow their new values.
       e.set_tempo(104.0);
       e.set_param(row::SYNC, 1.0f);
       e.set_param(row::REPEAT_SPEED, 0.0f);
       e.set_param(row::REPEAT, 1.0f);
       slot(e, 1, source::SAMPLE_HOLD, dest::LOW_PASS, -0.6f);
     },
     [](PolyEngine&, int) {}, Rests::AfterPlaying},
    {"knobs turned while silent", [](PolyEngine&) {},
     [](PolyEngine& e, int block) {
       if (block == at(9.2)) e.set_param(row::LOW_PASS, 4.0f);
       if (block == at(9.3)) e.set_param(row::HIGH_PASS, 2.5f);
       if (block == at(9.4)) e.set_param(row::SCALE, 4.0f);
     },
     Rests::AfterPlaying},
    {"voices stolen during a slow attack",
     [](PolyEngine& e) {
       // Stolen voices fall silent while their filter envelope still moves the cutoffs, and
       // their bank falls asleep with its ramps half-way; a voice resting there must take up
       // its input again when a note wakes the bank.
       e.set_param(row::ENV, 0.5f);
       e.set_param(row::LONG, 1.0f);
       e.set_param(row::SUSTAIN, 1.0f);
       e.set_param(row::ATTACK, 1.0f);
     },
     [](PolyEngine& e, int block) {
       if (block == at(2.0)) {
         for (uint8_t key = 50; key < 70; ++key) e.note(NoteOn{0, key, 0.8f});
       }
       if (block == at(2.4)) {
         for (uint8_t key = 50; key < 70; ++key) e.note(NoteOff{0, key, 0.0f});
       }
       if (block == at(5.0)) e.note(NoteOn{0, 72, 0.8f});
       if (block == at(5.5)) e.note(NoteOn{0, 74, 0.8f});
       if (block == at(6.0)) e.note(NoteOn{0, 76, 0.8f});
     },
     Rests::BeforePlaying},
    {"LFO to pitch", [](PolyEngine& e) { slot(e, 1, source::LFO, dest::PITCH, 0.3f); },
     [](PolyEngine&, int) {}, Rests::Never},
};

struct Take {
  std::vector<float> samples;
  int most_at_rest = 0;
  bool first_voice_rested = false;  // before it plays again
  bool rested_beside_sound = false;
};

// Two phrases with a long silence between them, so that banks wake, sleep and wake again.
Take play(const Case& c, bool rest) {
  auto engine = PolyEngine::build(RATE);
  engine->set_rest(rest);
  c.patch(*engine);
  Take take;
  std::vector<float> left(BLOCK), right(BLOCK);
  for (int block = 0; block < BLOCKS; ++block) {
    if (block == at(0.05)) engine->note(NoteOn{0, 40, 0.7f});
    if (block == at(0.3)) engine->note(NoteOn{0, 47, 0.9f});
    if (block == at(0.8)) engine->note(NoteOff{0, 40, 0.0f});
    if (block == at(0.9)) engine->note(NoteOff{0, 47, 0.0f});
    if (block == SECOND_PHRASE) engine->note(NoteOn{0, 52, 0.5f});  // on the first voice again
    if (block == at(10.1)) engine->note(NoteOn{0, 59, 0.6f});
    if (block == at(10.7)) engine->note(NoteOff{0, 52, 0.0f});
    c.during(*engine, block);
    const std::span<float> channels[2] = {left, right};
    engine->process(channels);
    take.samples.insert(take.samples.end(), left.begin(), left.end());
    take.samples.insert(take.samples.end(), right.begin(), right.end());
    int resting = 0;
    for (int v = 0; v < VOICES; ++v) {
      resting += engine->at_rest(v);
      take.rested_beside_sound |= engine->at_rest(v) && engine->bank_running(v / LANES);
    }
    take.most_at_rest = std::max(take.most_at_rest, resting);
    if (block > at(1.0) && block < SECOND_PHRASE) take.first_voice_rested |= engine->at_rest(0);
  }
  return take;
}

class VoiceRest : public testing::TestWithParam<Case> {};

TEST_P(VoiceRest, RendersTheBitsOfAnEngineThatTicksEveryVoice) {
  const Take ticking = play(GetParam(), false);
  const Take resting = play(GetParam(), true);
  ASSERT_EQ(ticking.most_at_rest, 0);
  float peak = 0.0f;
  for (float x : ticking.samples) peak = std::max(peak, std::abs(x));
  EXPECT_GT(peak, 0.01f);
  ASSERT_EQ(resting.samples.size(), ticking.samples.size());
  EXPECT_EQ(std::memcmp(resting.samples.data(), ticking.samples.data(),
                        resting.samples.size() * sizeof(float)),
            0);
  // Before the first note every voice rests; the first voice rests again in the long silence
  // after its release, before the second phrase wakes it.
  const Rests rests = GetParam().rests;
  EXPECT_EQ(resting.most_at_rest, rests == Rests::Never ? 0 : VOICES);
  EXPECT_EQ(resting.first_voice_rested, rests == Rests::AfterPlaying);
  if (GetParam().rests_beside_sound) {
    EXPECT_TRUE(resting.rested_beside_sound);
  }
}

INSTANTIATE_TEST_SUITE_P(Patches, VoiceRest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace zorbel_engine
