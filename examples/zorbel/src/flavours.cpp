// The eight flavour recipes of the random patch generator. Every draw is listed in the order it
// is made: a seed's patch (and so every factory preset) depends on that order.
#include "zorbel/flavours.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "zorbel/names.hpp"
#include "zorbel/params.hpp"
#include "zorbel/patch_steps.hpp"

namespace zorbel {
namespace {

namespace src = mod_source;
namespace dst = mod_dest;
using mod_curve::BIPOLAR;
using mod_curve::LIN;

// "Scale" steps.
constexpr float FEET_32 = 0, FEET_16 = 1, FEET_8 = 2, FEET_4 = 3, FEET_2 = 4;
// "Wave" steps.
constexpr float TRIANGLE = 0, SQUARE = 1, SAWTOOTH = 2, CHORUS_I = 3, CHORUS_II = 4;
// "Select" steps.
constexpr float DUET = 0, RING_LO = 1, RING_HI = 2, RING_FIX = 3, PITCHED_NOISE = 4,
                WHITE_NOISE = 5;

// Factors that are not the nearest single of a short decimal; a change of one unit in the last
// place changes the patches of their seeds.
static_assert(static_cast<double>(0.39999998f) == 0.3999999761581421);
// One float step above 0.4f, while 0.39999998f is one step below it. The recipes use both, so they
// cannot be merged into 0.4f.
static_assert(static_cast<double>(0.40000004f) == 0.40000003576278687);
static_assert(static_cast<double>(0.20000002f) == 0.20000001788139343);
static_assert(static_cast<double>(0.25000003f) == 0.2500000298023224);
static_assert(static_cast<double>(0.59999996f) == 0.5999999642372131);
static_assert(static_cast<double>(0.24999999f) == 0.2499999850988388);
static_assert(static_cast<double>(5.321928f) == 5.321928024291992);
static_assert(static_cast<double>(2.9068909f) == 2.906890869140625);
// One float step below the constant checked just before. Pad uses the larger for its low pass span
// and this one for its high pass span.
static_assert(static_cast<double>(2.9068906f) == 2.906890630722046);

float on_if(bool b) { return b ? 1.0f : 0.0f; }

// round(scale·level + 0.6u − 0.3) limited to 0..max: how many extra routes a patch gets.
uint32_t route_count(PatchSteps& s, float scale, float level, float max) {
  // With scale 2 and level 0.5 the sum runs from 0.7 to 1.3 as u goes from 0 to 1, which rounds to
  // 1 throughout. At level 0.8 it runs from 1.3 to 1.9 and gives 1 or 2, so the draw matters only
  // near a rounding border.
  const float n = std::round(scale * level + 0.6f * s.u() - 0.3f);
  return static_cast<uint32_t>(std::clamp(n, 0.0f, max));
}

// Four levels are drawn first and reused, so related rows move together: b steers LOW_PASS, RESO
// and the key route, e steers ENV and the extra routes, x the effects and w the voicing. The other
// recipes have the same outline: levels, oscillator rows, filter and envelope, routes, voicing,
// effects, and the safe step last.
void bass(PatchSteps& s, std::span<const float> current) {
  const float b = s.u();  // brightness
  const float e = s.u();  // envelope
  const float x = s.u();  // effects
  const float w = s.u();  // width
  // For u spread evenly over 0 to 1, u times 4 is below 3 three times in four, so 16 feet comes up
  // three times as often as 32.
  s.set(row::SCALE, s.u() * 4.0f < 3.0f ? FEET_16 : FEET_32);
  s.set(row::WAVE, s.choose(std::array{SQUARE, SAWTOOTH, TRIANGLE}, std::array{2.0f, 3.0f, 0.5f}));
  s.set(row::SELECT, s.u() * 7.0f >= 6.0f ? RING_LO : DUET);
  s.set(row::BALANCE, 0.3f * s.u());
  s.apply_interval(0.95f);
  s.set(row::LOW_PASS, 2.0f + 3.0f * s.rng().jitter(b));
  s.set(row::RESO, 0.05f + 0.39999998f * s.rng().jitter(b));
  s.set(row::ENV, 0.2f + 0.5f * s.rng().jitter(e));
  s.set(row::ATTACK, 0.1f * s.u());
  // Both branches take one u draw, so later rows get the same draws whichever way the coin falls.
  // The second branch leaves SUSTAIN as it was and draws the decay from 0.25 to 0.5 instead of
  // about 0.3 to 0.7.
  if (s.rng().coin(0.6f)) {
    s.set(row::SUSTAIN, 1.0f);
    s.set(row::DECAY, 0.3f + 0.39999998f * s.u());
  } else {
    s.set(row::DECAY, 0.25f + 0.25f * s.u());
  }
  // Only the taken branch draws a glide time, so this coin also shifts every later draw of the
  // patch.
  if (s.rng().coin(0.35f)) {
    s.set(row::PORTAMENTO, 1.0f);
    s.set(row::GLIDE_TIME, 0.1f + 0.25f * s.u());
  }
  s.set(row::LEGATO, on_if(s.rng().coin(0.5f)));
  s.route({0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY}, b);
  static constexpr RouteEntry MODS[] = {
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::VELOCITY},
      {0.03f, 0.1f, BIPOLAR, dst::CUTOFF, src::NOTE_RANDOM},
      {0.02f, 0.08f, LIN, dst::CUTOFF, src::LFO},
  };
  // The count is an argument, so its draw comes before any that routes makes. The level e sets how
  // many of the three entries are asked for, at most two, and is also passed along with them.
  s.routes(MODS, route_count(s, 2.0f, e, 2.0f), e);
  static constexpr RouteEntry PLAY[] = {
      {0.2f, 0.5f, LIN, dst::FILTER_ENV, src::VELOCITY},
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::MOD_WHEEL},
      {0.1f, 0.3f, LIN, dst::CUTOFF, src::AFTERTOUCH},
  };
  s.play_route(PLAY);
  s.voicing(true, {}, w);
  s.effects(0.25f, 0.2f, 0.1f, 0.5f * x);
  // The recipe uses current only here, so the steps above do not depend on it.
  s.safe(current);
}

// Here l1 steers the filter, l2 both the decay and the voicing, l3 ENV and the extra routes, and
// l4 the effects.
void keys(PatchSteps& s, std::span<const float> current) {
  // Declarators in one statement are evaluated left to right, so l1 gets the first draw.
  // Reordering them would change the patches.
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u();
  s.set(row::SCALE, s.u() * 5.0f < 4.0f ? FEET_8 : FEET_4);
  s.set(row::WAVE, s.choose(std::array{TRIANGLE, SQUARE, SAWTOOTH, CHORUS_I, CHORUS_II},
                            std::array{2.0f, 2.0f, 2.0f, 1.0f, 1.0f}));
  s.set(row::SELECT, s.choose(std::array{DUET, RING_HI, RING_FIX}, std::array{5.0f, 2.0f, 1.0f}));
  s.set(row::BALANCE, 0.5f * s.u());
  s.apply_interval(0.7f);
  s.set(row::LOW_PASS, 4.0f + 4.0f * s.rng().jitter(l1));
  s.set(row::RESO, 0.3f * s.rng().jitter(l1));
  s.set(row::ENV, 0.1f + 0.5f * s.rng().jitter(l3));
  s.set(row::ATTACK, 0.15f * s.u());
  s.set(row::SUSTAIN, on_if(s.rng().coin(0.6f)));
  s.set(row::DECAY, 0.15f + 0.45f * s.rng().jitter(l2));
  static constexpr RouteEntry MODS[] = {
      {0.2f, 0.6f, LIN, dst::BALANCE, src::ENV},
      {0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY},
      {0.1f, 0.18f, BIPOLAR, dst::PITCH, src::NOTE_RANDOM},
      {0.1f, 0.4f, LIN, dst::PAN, src::LFO},
  };
  s.routes(MODS, route_count(s, 2.0f, l3, 2.0f), l3);
  static constexpr RouteEntry PLAY[] = {
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::VELOCITY},
      {0.2f, 0.5f, LIN, dst::FILTER_ENV, src::VELOCITY},
      {0.3f, 0.5f, LIN, dst::VIBRATO_DEPTH, src::MOD_WHEEL},
  };
  s.play_route(PLAY);
  s.voicing(false, std::array{3.0f, 3.0f, 1.5f, 0.5f, 0.2f}, l2);
  s.effects(0.6f, 0.3f, 0.6f, l4);
  s.safe(current);
}

// The levels are shared out differently from keys: l3 goes to the effects and l4 to the voicing,
// while attack and decay are plain draws that follow no level.
void poly(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u();
  s.set(row::SCALE, s.u() * 4.0f < 3.0f ? FEET_8 : FEET_16);
  s.set(row::WAVE, s.choose(std::array{SAWTOOTH, SQUARE, CHORUS_I, CHORUS_II},
                            std::array{4.0f, 2.0f, 1.0f, 2.0f}));
  s.set(row::SELECT, s.u() * 7.0f < 6.0f ? DUET : RING_HI);
  s.set(row::BALANCE, 0.1f + 0.5f * s.u());
  s.apply_interval(0.9f);
  s.set(row::FINE, 0.4f * s.u() - 0.2f);
  s.set(row::LOW_PASS, 5.0f + 4.0f * s.rng().jitter(l1));
  s.set(row::RESO, 0.4f * s.rng().jitter(l1));
  s.set(row::ENV, 0.1f + 0.4f * s.rng().jitter(l2));
  s.set(row::SUSTAIN, 1.0f);
  s.set(row::ATTACK, 0.3f * s.u());
  s.set(row::DECAY, 0.5f + 0.5f * s.u());
  s.set(row::LONG, on_if(s.rng().coin(0.2f)));
  static constexpr RouteEntry MODS[] = {
      {0.03f, 0.12f, LIN, dst::CUTOFF, src::LFO},
      {0.1f, 0.3f, LIN, dst::BALANCE, src::CHORUS_LFO},
      {0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY},
      {0.1f, 0.18f, BIPOLAR, dst::PITCH, src::NOTE_RANDOM},
      {0.03f, 0.1f, BIPOLAR, dst::CUTOFF, src::NOTE_RANDOM},
  };
  s.routes(MODS, route_count(s, 2.0f, l2, 2.0f), l2);
  static constexpr RouteEntry PLAY[] = {
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::MOD_WHEEL},
      {0.3f, 0.5f, LIN, dst::VIBRATO_DEPTH, src::MOD_WHEEL},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::AFTERTOUCH},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::VELOCITY},
  };
  s.play_route(PLAY);
  s.voicing(false, std::array{2.0f, 3.0f, 2.0f, 1.0f, 0.5f}, l4);
  s.effects(0.8f, 0.35f, 0.5f, l3);
  s.safe(current);
}

void brass(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u();
  s.set(row::SCALE, s.u() * 4.0f < 3.0f ? FEET_8 : FEET_16);
  s.set(row::WAVE, s.u() * 7.0f < 6.0f ? SAWTOOTH : CHORUS_I);
  // The odds are 8 to 0.5: DUET is chosen while u is below about 0.94.
  s.set(row::SELECT, s.u() * 8.5f < 8.0f ? DUET : RING_HI);
  s.set(row::BALANCE, 0.2f + 0.40000004f * s.u());
  s.apply_interval(0.95f);
  s.set(row::LOW_PASS, 3.0f + 3.0f * s.rng().jitter(l1));
  s.set(row::RESO, 0.25f * s.rng().jitter(l1));
  s.set(row::ENV, 0.5f + 0.39999998f * s.rng().jitter(l2));
  s.set(row::SUSTAIN, 1.0f);
  s.set(row::ATTACK, 0.5f + 0.18f * s.u());
  s.set(row::DECAY, 0.4f + 0.4f * s.u());
  // Speed and depth are drawn only when the coin lands; otherwise all three rows stay as they
  // were.
  if (s.rng().coin(0.4f)) {
    s.set(row::DELAY_VIBRATO, 1.0f);
    s.set(row::VIBRATO_SPEED, 0.35f + 0.25000003f * s.u());
    s.set(row::VIBRATO_DEPTH, 0.1f + 0.15f * s.u());
  }
  static constexpr RouteEntry MODS[] = {
      {0.2f, 0.5f, LIN, dst::FILTER_ENV, src::VELOCITY},
      {0.1f, 0.18f, LIN, dst::PITCH, src::ENV},
      {0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY},
      {0.1f, 0.18f, BIPOLAR, dst::PITCH, src::NOTE_RANDOM},
  };
  s.routes(MODS, route_count(s, 2.0f, l2, 2.0f), l2);
  static constexpr RouteEntry PLAY[] = {
      {0.3f, 0.6f, LIN, dst::VIBRATO_DEPTH, src::AFTERTOUCH},
      {0.3f, 0.6f, LIN, dst::VIBRATO_DEPTH, src::MOD_WHEEL},
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::VELOCITY},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::AFTERTOUCH},
  };
  s.play_route(PLAY);
  s.voicing(false, std::array{1.0f, 3.0f, 3.0f, 1.0f, 0.3f}, l4);
  s.effects(0.4f, 0.2f, 0.6f, l3);
  s.safe(current);
}

void pad(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u();
  s.set(row::SUSTAIN, 1.0f);
  s.set(row::LONG, 1.0f);
  s.set(row::SCALE, s.u() * 5.0f < 2.0f ? FEET_16 : FEET_8);
  s.set(row::WAVE, s.choose(std::array{TRIANGLE, SQUARE, SAWTOOTH, CHORUS_I, CHORUS_II},
                            std::array{2.0f, 1.0f, 3.0f, 2.0f, 3.0f}));
  s.set(row::SELECT, s.choose(std::array{DUET, RING_HI, RING_FIX}, std::array{6.0f, 1.0f, 1.0f}));
  s.set(row::BALANCE, 0.1f + 0.5f * s.u());
  s.apply_interval(0.9f);
  s.set(row::FINE, 0.4f * s.u() - 0.2f);
  // 200 Hz to 1.5 kHz for the low pass, up to 150 Hz for the high pass (octaves above 20 Hz).
  s.set(row::LOW_PASS, 5.321928f + 2.9068909f * s.rng().jitter(l1));
  // A plain draw, not tied to l1, so the high pass varies apart from the low pass. Its top of
  // about 2.91 octaves is below the low pass base of 5.32.
  s.set(row::HIGH_PASS, 2.9068906f * s.u());
  s.set(row::RESO, 0.35f * s.rng().jitter(l1));
  s.set(row::ENV, 0.35f * s.rng().jitter(l2));
  s.set(row::ATTACK, 0.35f + 0.45f * s.u());
  s.set(row::DECAY, 0.6f + 0.39999998f * s.u());
  s.set(row::VIBRATO_SPEED, 0.25f * s.u());
  static constexpr RouteEntry MODS[] = {
      {0.04f, 0.15f, LIN, dst::CUTOFF, src::LFO},
      {0.2f, 0.6f, LIN, dst::PAN, src::LFO},
      {0.05f, 0.2f, LIN, dst::CUTOFF, src::CHORUS_LFO},
      {0.1f, 0.3f, LIN, dst::BALANCE, src::CHORUS_LFO},
      {0.1f, 0.2f, BIPOLAR, dst::PITCH, src::NOTE_RANDOM},
      {0.05f, 0.15f, BIPOLAR, dst::CUTOFF, src::NOTE_RANDOM},
      {0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY},
  };
  // Up to three of the seven entries are asked for. At l2 of 0.5 the sum runs from 1.2 to 1.8,
  // giving one or two.
  s.routes(MODS, route_count(s, 3.0f, l2, 3.0f), l2);
  static constexpr RouteEntry PLAY[] = {
      {0.3f, 0.6f, LIN, dst::VIBRATO_DEPTH, src::MOD_WHEEL},
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::MOD_WHEEL},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::AFTERTOUCH},
  };
  s.play_route(PLAY);
  s.voicing(false, std::array{0.5f, 3.0f, 3.0f, 2.0f, 1.0f}, l4);
  s.effects(0.5f, 0.35f, 0.9f, l3);
  s.safe(current);
}

void lead(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u(), l5 = s.u();
  s.set(row::SCALE, s.choose(std::array{FEET_8, FEET_4, FEET_16}, std::array{3.0f, 2.0f, 0.5f}));
  s.set(row::WAVE, s.choose(std::array{SAWTOOTH, SQUARE, CHORUS_II, TRIANGLE},
                            std::array{3.0f, 3.0f, 1.0f, 0.5f}));
  s.set(row::SELECT, s.choose(std::array{DUET, RING_HI, RING_LO}, std::array{5.0f, 1.5f, 1.0f}));
  s.set(row::BALANCE, 0.6f * s.u());
  s.apply_interval(0.75f);
  s.set(row::LOW_PASS, 5.0f + 4.0f * s.rng().jitter(l1));
  s.set(row::RESO, 0.1f + 0.4f * s.rng().jitter(l1));
  s.set(row::ENV, 0.1f + 0.4f * s.rng().jitter(l2));
  s.set(row::SUSTAIN, 1.0f);
  s.set(row::ATTACK, 0.3f * s.u());
  s.set(row::DECAY, 0.4f + 0.6f * s.u());
  if (s.rng().coin(0.3f)) {
    s.set(row::DELAY_VIBRATO, 1.0f);
    s.set(row::VIBRATO_SPEED, 0.35f + 0.25000003f * s.u());
    s.set(row::VIBRATO_DEPTH, 0.1f + 0.20000002f * s.u());
  }
  if (s.rng().coin(0.1f)) {
    s.set(row::REPEAT, 1.0f);
    s.set(row::SYNC, on_if(s.rng().coin(0.7f)));
    s.set(row::REPEAT_SPEED, 0.4f + 0.4f * s.u());
  }
  if (s.rng().coin(0.4f)) {
    s.set(row::PORTAMENTO, 1.0f);
    s.set(row::GLIDE_TIME, 0.1f + 0.3f * s.u());
  }
  // Decided from a level drawn at the start, so it costs no draw here. The legato coin is tossed
  // only when mono is true.
  const bool mono = l5 < 0.5f;
  if (mono) s.set(row::LEGATO, on_if(s.rng().coin(0.6f)));
  static constexpr RouteEntry MODS[] = {
      {0.03f, 0.12f, LIN, dst::CUTOFF, src::LFO},
      {0.1f, 0.25f, LIN, dst::CUTOFF, src::KEY},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::VELOCITY},
      {0.1f, 0.18f, BIPOLAR, dst::PITCH, src::NOTE_RANDOM},
  };
  s.routes(MODS, route_count(s, 2.0f, l2, 2.0f), l2);
  static constexpr RouteEntry PLAY[] = {
      {0.3f, 0.7f, LIN, dst::VIBRATO_DEPTH, src::AFTERTOUCH},
      {0.3f, 0.8f, LIN, dst::VIBRATO_DEPTH, src::MOD_WHEEL},
      {0.15f, 0.4f, LIN, dst::CUTOFF, src::AFTERTOUCH},
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::MOD_WHEEL},
  };
  s.play_route(PLAY);
  s.voicing(mono, std::array{2.0f, 3.0f, 2.0f, 1.0f, 0.0f}, l4);
  s.effects(0.3f, 0.8f, 0.5f, l3);
  s.safe(current);
}

// ENV and DECAY follow l2 in opposite directions: at l2 of 0.9, ENV uses jitter(0.9) and DECAY
// uses jitter(0.1), so a strong envelope is paired with a short decay.
void pluck(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u(), l4 = s.u();
  s.set(row::SCALE, s.choose(std::array{FEET_8, FEET_4, FEET_16}, std::array{3.0f, 2.0f, 1.0f}));
  s.set(row::WAVE, s.choose(std::array{SQUARE, SAWTOOTH, TRIANGLE, CHORUS_I},
                            std::array{3.0f, 3.0f, 1.0f, 1.0f}));
  s.set(row::SELECT, s.choose(std::array{DUET, RING_HI, RING_FIX}, std::array{5.0f, 1.0f, 1.0f}));
  s.set(row::BALANCE, 0.5f * s.u());
  s.apply_interval(0.8f);
  s.set(row::LOW_PASS, 2.5f + 3.5f * s.rng().jitter(l1));
  s.set(row::RESO, 0.1f + 0.4f * s.rng().jitter(l1));
  s.set(row::ENV, 0.5f + 0.45f * s.rng().jitter(l2));
  s.set(row::ATTACK, 0.05f * s.u());
  // The span is 0.45 - 0.2 taken in single precision, one step below 0.25.
  s.set(row::DECAY, 0.2f + 0.24999999f * s.rng().jitter(1.0f - l2));
  static constexpr RouteEntry MODS[] = {
      {-0.15f, -0.05f, LIN, dst::DECAY, src::KEY},
      {0.2f, 0.5f, LIN, dst::FILTER_ENV, src::VELOCITY},
      {0.03f, 0.1f, BIPOLAR, dst::CUTOFF, src::NOTE_RANDOM},
  };
  s.routes(MODS, route_count(s, 2.0f, l2, 2.0f), l2);
  static constexpr RouteEntry PLAY[] = {
      {0.2f, 0.5f, LIN, dst::CUTOFF, src::VELOCITY},
      {0.2f, 0.5f, LIN, dst::FILTER_ENV, src::VELOCITY},
      {0.2f, 0.5f, LIN, dst::DECAY, src::MOD_WHEEL},
  };
  s.play_route(PLAY);
  s.voicing(true, {}, l4);
  s.effects(0.4f, 0.6f, 0.5f, l3);
  s.safe(current);
}

// FX routes: any destination but the amplifier, any source the destination can use.
void fx_route(PatchSteps& s) {
  static constexpr uint8_t SHARED_SOURCES[] = {src::LFO, src::MOD_WHEEL, src::PITCH_BEND,
                                               src::CONSTANT};
  // Draws from one fewer than the number of destinations; the next line then moves results at or
  // past AMP up by one, which skips AMP without a second draw. If AMP were 5, a draw of 4 would
  // stay 4 and 5 would become 6.
  uint8_t dest = static_cast<uint8_t>(s.rng().below(zorbel_engine::DEST_COUNT - 1));
  if (dest >= dst::AMP) ++dest;
  const bool shared = dest == dst::VIBRATO_SPEED || dest == dst::REPEAT_RATE;
  // Depends on shared, so the destination must be settled first. The source and the scale source
  // both come from here and so obey the same restriction.
  auto pick_source = [&]() -> uint8_t {
    if (shared) return SHARED_SOURCES[s.rng().below(std::size(SHARED_SOURCES))];
    return static_cast<uint8_t>(s.rng().below(zorbel_engine::SOURCE_COUNT));
  };
  const uint8_t source = pick_source();
  // 0 means no scale source, so a source index is stored one higher: source 0 becomes 1. The coin
  // is tossed first, and the second pick is made only if it lands.
  const uint8_t scale_by = s.rng().coin(0.3f) ? static_cast<uint8_t>(pick_source() + 1) : 0;
  float magnitude = 0.2f + 0.8f * s.u();
  if (dest == dst::HIGH_PASS || dest == dst::CUTOFF) magnitude *= 0.4f;
  const float depth = s.rng().coin(0.5f) ? -magnitude : magnitude;
  // Nine curves: the three Unipolar ones would only halve the range of most sources.
  const uint8_t curve = static_cast<uint8_t>(s.rng().step() % 9);
  // Drawn even when scale_by is 0; skipping it then would shift every later draw.
  const uint8_t scale_curve = static_cast<uint8_t>(s.rng().step() % 9);
  s.raw_route(source, dest, curve, scale_by, scale_curve, depth);
}

// No filter or envelope row follows a level here. Only three levels are drawn: l1 for the number
// of routes, l2 for the effects and l3 for the voicing.
void fx(PatchSteps& s, std::span<const float> current) {
  const float l1 = s.u(), l2 = s.u(), l3 = s.u();
  s.set(row::SCALE, s.choose(std::array{FEET_32, FEET_16, FEET_8, FEET_4, FEET_2},
                             std::array{1.0f, 1.0f, 2.0f, 2.0f, 1.0f}));
  s.set(row::WAVE, s.choose(std::array{TRIANGLE, SQUARE, SAWTOOTH, CHORUS_I, CHORUS_II},
                            std::array{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
  s.set(row::SELECT,
        s.choose(std::array{DUET, RING_LO, RING_HI, RING_FIX, PITCHED_NOISE, WHITE_NOISE},
                 std::array{1.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.0f}));
  s.set(row::BALANCE, s.u());
  s.apply_interval(0.3f);
  s.set(row::FINE, 2.0f * s.u() - 1.0f);
  // In octaves above 20 Hz the top is 20 times 2 to the power 4.32, about 400 Hz. The low pass
  // starts at 5 octaves, 640 Hz, so the two drawn ranges do not cross.
  s.set(row::HIGH_PASS, 4.321928f * s.u());
  s.set(row::LOW_PASS, 5.0f + 5.0f * s.u());
  s.set(row::RESO, 0.9f * s.u());
  s.set(row::ENV, s.u());
  s.set(row::ATTACK, 0.7f * s.u());
  s.set(row::DECAY, s.u());
  s.set(row::SUSTAIN, on_if(s.rng().coin(0.5f)));
  s.set(row::LONG, on_if(s.rng().coin(0.3f)));
  if (s.rng().coin(0.5f)) {
    s.set(row::REPEAT, 1.0f);
    s.set(row::SYNC, on_if(s.rng().coin(0.5f)));
    s.set(row::REPEAT_SPEED, s.u());
  }
  if (s.rng().coin(0.4f)) {
    s.set(row::VIBRATO, 1.0f);
    s.set(row::VIBRATO_SPEED, s.u());
    s.set(row::VIBRATO_DEPTH, s.u());
    s.set(row::CUTOFF_VIBRATO, on_if(s.rng().coin(0.5f)));
  }
  if (s.rng().coin(0.3f)) {
    s.set(row::PORTAMENTO, 1.0f);
    s.set(row::GLIDE_TIME, s.u());
  }
  s.set(row::BENDER, on_if(s.rng().coin(0.3f)));
  // At least one route is wanted: l1 and u both 0 give -0.5, which rounds to -1 and is raised to
  // 1. With l1 at 0.5 and u at 0.2 the sum is 2.7, which gives 3.
  const float n = std::clamp(std::round(6.0f * l1 + s.u() - 0.5f), 1.0f, 6.0f);
  // The subtraction is unsigned, so the routes already made must not exceed MOD_SLOT_COUNT or it
  // would wrap. With no slot left the loop does not run.
  const uint32_t count = std::min(static_cast<uint32_t>(n), MOD_SLOT_COUNT - s.route_count());
  for (uint32_t i = 0; i < count; ++i) fx_route(s);
  s.voicing(true, {}, l3);
  s.effects(0.5f, 0.7f, 0.6f, l2);
  s.safe(current);
}

using Recipe = void (*)(PatchSteps&, std::span<const float>);
// Indexed by the same number as FLAVOURS, from which random_patch takes the category, so both
// lists need the same order: bass is 0 and fx is 7.
constexpr std::array<Recipe, FLAVOUR_COUNT> RECIPES = {bass, keys, poly,  brass,
                                                       pad,  lead, pluck, fx};

}  // namespace

// Finds a seed's flavour without making the patch. It repeats the first step of random_patch on a
// generator of its own, so the two expressions have to stay alike.
uint32_t flavour_of(weftline_presets::Seed seed) {
  weftline_presets::Rng state(seed.rng());
  return static_cast<uint32_t>(state.step() % FLAVOUR_COUNT);
}

// Runs one recipe and makes no flavour draw itself. To get the values random_patch would give for
// a seed, the caller has to make that draw first. The state is advanced in place, so drawing can
// continue from it.
std::vector<float> flavour_values(uint32_t flavour, weftline_presets::Rng& state,
                                  std::span<const float> defaults, std::span<const float> current) {
  assert(flavour < FLAVOUR_COUNT);
  PatchSteps steps(state, defaults);
  RECIPES[flavour](steps, current);
  return steps.take_values();
}

weftline_presets::RandomPatch random_patch(weftline_presets::Rng& state,
                                           std::span<const float> defaults,
                                           std::span<const float> current) {
  const auto flavour = static_cast<uint32_t>(state.step() % FLAVOUR_COUNT);
  weftline_presets::RandomPatch patch;
  patch.values = flavour_values(flavour, state, defaults, current);
  // Drawn after the values, so changing the word lists can alter a seed's name but not its sound.
  patch.name = names::name(state);
  patch.category = FLAVOURS[flavour];
  patch.label = "Random " + patch.category;
  return patch;
}

// The array is built on the first call and lives until the program ends, so the returned span
// stays valid.
std::span<const float> param_defaults() {
  static const std::array<float, PARAM_COUNT> defaults = [] {
    std::array<float, PARAM_COUNT> d{};
    for (size_t r = 0; r < PARAM_COUNT; ++r) d[r] = PARAMS[r].default_value;
    return d;
  }();
  return defaults;
}

// Generates over the parameter defaults and passes current on to the recipe; factory_text gives
// the defaults for current too.
weftline_presets::RandomPatch random_sound(weftline_presets::Rng& state,
                                           std::span<const float> current) {
  return random_patch(state, param_defaults(), current);
}

}  // namespace zorbel
