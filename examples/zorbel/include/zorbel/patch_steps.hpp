// The steps random patch recipes are made of: routes, voicing, effects, the oscillator 2
// interval and the safety pass, over one patch's parameter values.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "weftline_presets/random.hpp"
#include "zorbel/params.hpp"
#include "zorbel_engine/matrix.hpp"

namespace zorbel {

// Modulation sources and destinations by number, as the slot rows store them.
namespace mod_source = zorbel_engine::source;
namespace mod_dest = zorbel_engine::dest;

namespace mod_curve {
inline constexpr uint8_t LIN = 0;
inline constexpr uint8_t BIPOLAR = 3;
}  // namespace mod_curve

// A modulation route a recipe may choose; the depth is drawn between lo and hi.
struct RouteEntry {
  float lo = 0.0f;
  float hi = 0.0f;
  uint8_t curve = mod_curve::LIN;
  uint8_t dest = 0;
  uint8_t source = 0;
  bool two_sided = false;  // the depth's sign is flipped on a coin
};

// The oscillator 2 interval a patch gets: the "Tuning" step and the "VCO 2" value.
struct Interval {
  float tuning = 0.0f;
  float vco2 = 0.0f;
};

// Oscillator 2 ratios the Free tuning keeps clear of: the just intervals of one octave, the
// same an octave up, and two octaves.
std::span<const double> interval_candidates();

// One patch being generated. Starts from the parameter defaults with the first route going to
// modulation slot 2 (slot 1 keeps its default routing). All arithmetic is single precision with
// one rounding per operation, so that a seed gives the same patch on every machine.
class PatchSteps {
 public:
  PatchSteps(weftline_presets::Rng& rng, std::span<const float> defaults);

  weftline_presets::Rng& rng() { return rng_; }
  float u() { return rng_.uniform(); }

  void set(uint32_t row, float value) { values_[row] = value; }
  float get(uint32_t row) const { return values_[row]; }
  uint32_t route_count() const { return next_slot_; }
  std::vector<float> take_values() { return std::move(values_); }

  // A weighted choice among parameter values.
  float choose(std::span<const float> values, std::span<const float> weights);

  // The next free modulation slot gets the entry with a depth jittered around `level`.
  void route(const RouteEntry& entry, float level);
  // min(n, list length) distinct entries in random order, each routed at `level`.
  void routes(std::span<const RouteEntry> list, uint32_t n, float level);
  // One performance-controller route at a random level; turns the vibrato on when it targets a
  // vibrato that would otherwise never sound.
  void play_route(std::span<const RouteEntry> list);
  // A route written as is into the next free slot (FX patches draw their own).
  void raw_route(uint8_t source, uint8_t dest, uint8_t curve, uint8_t scale_by, uint8_t scale_curve,
                 float depth);

  // Oscillator 2: a tuned interval with probability p, else a free ratio clear of them.
  Interval interval(float p);
  void apply_interval(float p);

  // Stack size, mode and spread. Mono: 16 or 8 voices mostly, else 1..7; poly: weights for 1..5.
  void voicing(bool mono, std::span<const float> poly_weights, float level);
  // Chorus, delay and reverb each kept on a coin; at most the two likeliest are applied.
  void effects(float chorus_p, float delay_p, float reverb_p, float level);
  // Keeps the user's output level and removes what could blast or silence the patch.
  void safe(std::span<const float> current);

 private:
  void chorus();
  void delay(float level);
  void reverb(float level);

  weftline_presets::Rng& rng_;
  std::vector<float> values_;
  uint32_t next_slot_ = 1;
};

}  // namespace zorbel
