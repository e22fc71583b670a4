// Shared steps of the random patch recipes.
#include "zorbel/patch_steps.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace zorbel {
namespace {

// Intervals a tuned oscillator 2 mostly lands on.
constexpr std::array<double, 8> COMMON_RATIOS = {1.2, 1.25, 1.5, 2.0, 2.4, 2.5, 3.0, 4.0};

// Two octaves of ratios: twelve from 16/15 to 2, then the same twelve doubled, up to 4, the top of
// VCO 2's travel. Unison is not among them, so clear_of_tuned tests for it separately.
constexpr std::array<double, 24> CANDIDATES = {
    16.0 / 15.0,       9.0 / 8.0,         6.0 / 5.0,        5.0 / 4.0,
    4.0 / 3.0,         45.0 / 32.0,       3.0 / 2.0,        8.0 / 5.0,
    5.0 / 3.0,         9.0 / 5.0,         15.0 / 8.0,       2.0,
    2.0 * 16.0 / 15.0, 2.0 * 9.0 / 8.0,   2.0 * 6.0 / 5.0,  2.0 * 5.0 / 4.0,
    2.0 * 4.0 / 3.0,   2.0 * 45.0 / 32.0, 2.0 * 3.0 / 2.0,  2.0 * 8.0 / 5.0,
    2.0 * 5.0 / 3.0,   2.0 * 9.0 / 5.0,   2.0 * 15.0 / 8.0, 4.0};

// A free interval closer than this to a tuned one would just sound out of tune.
constexpr double MIN_CLEARANCE_CENTS = 25.0;

// Measures distance in cents, 1200 per octave, because equal steps in pitch are equal ratios. For
// example 1.51 lies about 11.5 cents above 3/2 and is refused.
bool clear_of_tuned(double ratio) {
  if (std::abs(1200.0 * std::log2(ratio)) < MIN_CLEARANCE_CENTS) return false;
  for (double c : CANDIDATES) {
    if (std::abs(1200.0 * std::log2(ratio / c)) < MIN_CLEARANCE_CENTS) return false;
  }
  return true;
}

// Toggles are stored as floats like the other rows, and the middle of the range divides off from
// on.
bool is_on(float v) { return v >= 0.5f; }

// Highest "High Pass" a patch may keep: 4 kHz in octaves above 20 Hz.
constexpr float MAX_HIGH_PASS = 7.643856f;
// Shortest decay a patch without sustain may keep, so that its notes are heard at all.
constexpr float MIN_PLUCKED_DECAY = 0.2f;
constexpr float MAX_CHORUS_HISS = 0.09f;

}  // namespace

std::span<const double> interval_candidates() { return CANDIDATES; }

// Starts from a copy of the defaults, one value per table row, so a recipe writes only what should
// differ and the other rows keep their default.
PatchSteps::PatchSteps(weftline_presets::Rng& rng, std::span<const float> defaults)
    : rng_(rng), values_(defaults.begin(), defaults.end()) {
  // The last slot's depth has to lie within the values, as raw_route and safe reach every slot.
  assert(values_.size() > mod_slot_row(MOD_SLOT_COUNT - 1, ModField::Depth));
}

// The weights are relative and need not add up to 1; weighted returns an index, so both lists must
// have the same length.
float PatchSteps::choose(std::span<const float> values, std::span<const float> weights) {
  assert(values.size() == weights.size());
  return values[rng_.weighted(weights)];
}

void PatchSteps::raw_route(uint8_t source, uint8_t dest, uint8_t curve, uint8_t scale_by,
                           uint8_t scale_curve, float depth) {
  // Slots are handed out in order. Once they are used up a further route is dropped without
  // notice, so the important routes should come first.
  if (next_slot_ >= MOD_SLOT_COUNT) return;
  const uint32_t slot = next_slot_++;
  set(mod_slot_row(slot, ModField::On), 1.0f);
  set(mod_slot_row(slot, ModField::Source), source);
  set(mod_slot_row(slot, ModField::Dest), dest);
  set(mod_slot_row(slot, ModField::Curve), curve);
  set(mod_slot_row(slot, ModField::ScaleBy), scale_by);
  set(mod_slot_row(slot, ModField::ScaleCurve), scale_curve);
  set(mod_slot_row(slot, ModField::Depth), depth);
}

void PatchSteps::route(const RouteEntry& entry, float level) {
  // raw_route makes the same test, but leaving here also avoids drawing random numbers for a route
  // that has no slot.
  if (next_slot_ >= MOD_SLOT_COUNT) return;
  float depth = entry.lo + (entry.hi - entry.lo) * rng_.jitter(level);
  // The coin is tossed only for two-sided entries, so changing that flag on an entry also shifts
  // every later draw of the patch.
  if (entry.two_sided && rng_.coin(0.5f)) depth = -depth;
  raw_route(entry.source, entry.dest, entry.curve, 0, 0, depth);
}

void PatchSteps::routes(std::span<const RouteEntry> list, uint32_t n, float level) {
  // A working copy from which picked entries are removed, so one call does not use the same list
  // entry twice. Asking for more routes than the list holds gives each entry once.
  std::vector<RouteEntry> left(list.begin(), list.end());
  const size_t count = std::min<size_t>(n, left.size());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pick = rng_.below(static_cast<uint32_t>(left.size()));
    const RouteEntry entry = left[pick];
    // Fills the gap with the last entry to remove in constant time. The picked entry is copied
    // beforehand, because this line overwrites it.
    left[pick] = left.back();
    left.pop_back();
    route(entry, level);
  }
}

void PatchSteps::play_route(std::span<const RouteEntry> list) {
  // The list must not be empty. Unlike routes, this draws its level itself instead of taking one
  // from the caller.
  const RouteEntry& entry = list[rng_.below(static_cast<uint32_t>(list.size()))];
  if (entry.dest == mod_dest::VIBRATO_DEPTH && !is_on(get(row::VIBRATO)) &&
      !is_on(get(row::DELAY_VIBRATO))) {
    // The controller then brings in a vibrato that is otherwise off.
    set(row::VIBRATO, 1.0f);
    set(row::VIBRATO_DEPTH, 0.0f);
  }
  const float level = u();
  route(entry, level);
}

// With chance p the interval is a tuned one, otherwise a free one. The result holds the values of
// the Tuning and VCO 2 rows, which apply_interval writes together since they only make sense as a
// pair.
Interval PatchSteps::interval(float p) {
  double ratio = 1.0;
  float tuning = 0.0f;
  if (rng_.coin(p)) {
    if (rng_.coin(0.8f)) {
      ratio = COMMON_RATIOS[rng_.below(COMMON_RATIOS.size())];
    } else {
      ratio = CANDIDATES[rng_.below(CANDIDATES.size())];
    }
    rng_.step();
    // The low bit gives 1 or 2, "Just" or "Equal" in the Tuning row; 0, "Free", is left to the
    // other branch.
    tuning = 1.0f + static_cast<float>(rng_.state() & 1u);
  } else {
    // Draws ratios from 1 to 4 until one is clear of the tuned intervals, so the number of draws
    // varies.
    do {
      ratio = 1.0 + 3.0 * static_cast<double>(u());
    } while (!clear_of_tuned(ratio));
  }
  // Maps ratio 1 to 4 onto the 0 to 1 travel: 1.5 becomes 0.5 / 3, about 0.167.
  return {tuning, static_cast<float>((ratio - 1.0) / 3.0)};
}

void PatchSteps::apply_interval(float p) {
  const Interval i = interval(p);
  set(row::TUNING, i.tuning);
  set(row::VCO2, i.vco2);
}

void PatchSteps::voicing(bool mono, std::span<const float> poly_weights, float level) {
  uint32_t voices = 1;
  if (mono) {
    // Both numbers are drawn before it is known how they will be used, so a mono patch takes the
    // same two steps on either branch. The second one decides between 16 and 8 voices, or else
    // gives a count from 1 to 7.
    const uint64_t a = rng_.step();
    const uint64_t b = rng_.step();
    if (weftline_presets::Rng::uniform_of(a) < 0.9f) {
      voices = level > weftline_presets::Rng::uniform_of(b) ? 16 : 8;
    } else {
      voices = static_cast<uint32_t>(b % 7) + 1;
    }
  } else {
    // The first weight stands for one voice, so the length of the list sets the largest stack.
    voices = static_cast<uint32_t>(rng_.weighted(poly_weights)) + 1;
  }
  set(row::MODE, mono ? 1.0f : 0.0f);
  set(row::WIDTH, static_cast<float>(voices - 1));
  // A single voice has nothing to detune or spread, so those rows keep the values they had.
  if (voices >= 2) {
    set(row::DETUNE, mono ? 6.0f + 19.0f * rng_.jitter(level) : 4.0f + 16.0f * rng_.jitter(level));
    set(row::SPREAD, 0.3f + 0.59999996f * rng_.jitter(level));
  }
  if (voices >= 3) set(row::DIST, static_cast<float>(rng_.below(3)));
}

void PatchSteps::effects(float chorus_p, float delay_p, float reverb_p, float level) {
  // Scales the three chances with the level without ever reaching zero at the low end: a chance of
  // 0.5 becomes 0.15 at level 0, 0.325 at level 0.5 and 0.5 at level 1.
  const float m = 0.3f + 0.7f * level;
  struct Kept {
    float base_p;
    int which;  // 0 chorus, 1 delay, 2 reverb
  };
  std::array<Kept, 3> kept{};
  size_t n = 0;
  const float ps[3] = {chorus_p, delay_p, reverb_p};
  for (int i = 0; i < 3; ++i) {
    if (rng_.coin(ps[i] * m)) kept[n++] = {ps[i], i};
  }
  // Puts the effects the recipe favours first, so that when all three come up the least likely one
  // is dropped. Equal chances keep the order chorus, delay, reverb. Only the n entries filled in
  // are sorted.
  std::stable_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n),
                   [](const Kept& a, const Kept& b) { return a.base_p > b.base_p; });
  // Two effects at most: three at once muddy a patch more than they add.
  for (size_t i = 0; i < std::min<size_t>(n, 2); ++i) {
    switch (kept[i].which) {
      case 0:
        chorus();
        break;
      case 1:
        delay(level);
        break;
      default:
        reverb(level);
        break;
    }
  }
}

// Takes no level, unlike delay and reverb. The order of the lines is the order of the draws, so
// swapping two of them gives a different patch for the same random sequence.
void PatchSteps::chorus() {
  set(row::CHORUS_ON, 1.0f);
  rng_.step();
  set(row::CHORUS_MODE, static_cast<float>(rng_.state() & 1u));
  set(row::CHORUS_RATE, 0.7f + 0.59999996f * u());
  set(row::CHORUS_DEPTH, 0.5f + 0.5f * u());
  set(row::CHORUS_MIX, 0.3f + 0.3f * u());
  set(row::CHORUS_DRIFT, 0.3f * u());
  set(row::CHORUS_RIPPLE, 0.2f * u());
  set(row::CHORUS_HISS, 0.03f * u());
}

void PatchSteps::delay(float level) {
  set(row::DELAY_ON, 1.0f);
  if (rng_.coin(0.85f)) {
    // 1/2, 1/4, 1/4., 1/4T, 1/8, 1/8.
    static constexpr float DIVISIONS[] = {3, 6, 7, 8, 9, 10};
    // Out of a total of 12, so a plain quarter or eighth comes up three times in twelve each, and
    // a half note once.
    static constexpr float WEIGHTS[] = {1, 3, 2, 1, 3, 2};
    set(row::DELAY_SYNC, 1.0f);
    set(row::DELAY_DIVISION, choose(DIVISIONS, WEIGHTS));
  } else {
    set(row::DELAY_TIME, 0.15f + 0.65f * u());
  }
  set(row::DELAY_FEEDBACK, 0.2f + 0.40000004f * rng_.jitter(level));
  set(row::DELAY_MIX, 0.1f + 0.20000002f * rng_.jitter(level));
  set(row::DELAY_PING_PONG, rng_.coin(0.6f) ? 1.0f : 0.0f);
  set(row::DELAY_COLOUR, u() - 0.5f);
}

// Leaves Reverb Low Cut alone, so that row keeps the value it had.
void PatchSteps::reverb(float level) {
  set(row::REVERB_ON, 1.0f);
  set(row::REVERB_SIZE, 0.3f + 0.59999996f * rng_.jitter(level));
  set(row::REVERB_DECAY, 0.4f + 0.45f * rng_.jitter(level));
  set(row::REVERB_MIX, 0.15f + 0.25f * rng_.jitter(level));
  set(row::REVERB_DAMP, 0.2f + 0.40000004f * u());
}

// Has to run after the recipe's other steps, since later writes would escape these limits. High
// Pass is capped before Low Pass is raised to meet it; the other way round, Low Pass could be
// lifted to a value that High Pass then gives up.
void PatchSteps::safe(std::span<const float> current) {
  for (uint32_t r : {row::GAIN, row::TRIM, row::LIMIT}) {
    // The loudness rows come from the patch in use, so a new random patch does not change them.
    // Rows that a shorter list lacks are left as they are.
    if (r < current.size()) set(r, current[r]);
  }
  set(row::STOP, 1.0f);
  set(row::HIGH_PASS, std::min(get(row::HIGH_PASS), MAX_HIGH_PASS));
  set(row::LOW_PASS, std::max(get(row::LOW_PASS), get(row::HIGH_PASS)));
  if (!is_on(get(row::SUSTAIN))) set(row::DECAY, std::max(get(row::DECAY), MIN_PLUCKED_DECAY));
  set(row::CHORUS_HISS, std::min(get(row::CHORUS_HISS), MAX_CHORUS_HISS));
  // A random level on the amplifier can leave a patch silent or far too loud.
  for (uint32_t slot = 0; slot < MOD_SLOT_COUNT; ++slot) {
    // Destinations are small whole numbers, which floats hold exactly, so comparing with == works.
    // The slot is only switched off; its routing stays in place.
    if (get(mod_slot_row(slot, ModField::Dest)) == mod_dest::AMP)
      set(mod_slot_row(slot, ModField::On), 0.0f);
  }
}

}  // namespace zorbel
