// PathBank construction, reset and control (once per tick per lane).
#include "zorbel_engine/bank.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "zorbel_engine/fast_exp2.hpp"

namespace zorbel_engine {

namespace {

constexpr double VCO1_BASE_HZ = 261.6255653005986;  // C4: pitch 0 at 2' is C2 at 32'
constexpr double MAX_INCREMENT = 1932735283.2;      // 0.45 cycles per oversampled step
constexpr double PHASE_SCALE = 4294967296.0;        // 2^32
constexpr float STEPS_PER_TICK_INV = 1.0f / STEPS_PER_TICK;
constexpr double CUTOFF_TOP_HZ = 20480.0;

// Phase increment of a frequency at the oversampled rate, divided by 2^shift (footage).
uint32_t increment_of(double hz, double rate2, int shift) noexcept {
  double x = std::fmin(hz / rate2 * PHASE_SCALE, MAX_INCREMENT);
  if (!(x >= 0.0)) x = 0.0;
  return static_cast<uint32_t>(std::round(x / static_cast<double>(1 << shift)));
}

uint32_t chorus_increment_of(double hz, double rate2) noexcept {
  const double x = hz / rate2 * PHASE_SCALE;
  if (!(x >= 0.0)) return 0;
  return static_cast<uint32_t>(std::fmin(x, 4294967295.0));
}

// One copy of each spread coefficient table for all banks, made when the first bank is built.
template <class V>
const std::array<V, FIR_TAPS>& shared_fir_table() {
  static const std::array<V, FIR_TAPS> table = fir_table<V>();
  return table;
}

const std::array<Lanes16, FIR_QUADS>& shared_fir_quad_table() {
  static const std::array<Lanes16, FIR_QUADS> table = fir_quad_table();
  return table;
}

int32_t saturate_i32(double x) noexcept {
  return static_cast<int32_t>(std::clamp(x,
                                         static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

template <class T>
BasicPathBank<T>::BasicPathBank(const std::array<AvalancheNoise, COUNT>& noises, double host_rate)
    : fir_(shared_fir_table<T>().data()),
      fir_wide_(shared_fir_table<WideLanes>().data()),
      fir_quad_(shared_fir_quad_table().data()),
      kind_(routine_kind(Wave::Sawtooth, Select::Duet)) {
  noise_.configure(noises);
  set_sample_rate(host_rate);
  reset();
}

template <class T>
BasicPathBank<T>::BasicPathBank(double host_rate)
    : BasicPathBank(std::array<AvalancheNoise, COUNT>{}, host_rate) {}

template <class T>
void BasicPathBank<T>::set_sample_rate(double host_rate) {
  const double rate2 = 2.0 * host_rate;
  if (!(rate2 > 0.0)) {
    std::ostringstream message;
    message << "sample rate must be positive, was " << rate2;
    throw std::invalid_argument(message.str());
  }
  rate2_ = rate2;
  noise_.set_rate(rate2);
  for (LaneControl& lane : lanes_) {
    lane.filters.set_rate(rate2);
    lane.has_applied = false;
  }
}

template <class T>
void BasicPathBank<T>::reset(int lane) noexcept {
  noise_.reset(lane);
  band_vco1_.reset(lane);
  band_vco2_.reset(lane);
  band_shape_.reset(lane);
  decimator_.reset(lane);
  for (RingBank<T>* stage : {&high_stage_, &low_stage_}) {
    for (T* v : {&stage->s1, &stage->s2, &stage->m1, &stage->m2, &stage->m3}) put(*v, lane, 0.0f);
    put(stage->k, lane, RING_REST_K);
  }
  for (OscState<T>* osc : {&vco1_, &vco2_}) {
    put(osc->phase, lane, 0u);
    put(osc->increment, lane, 0u);
    put(osc->increment_step, lane, 0u);
    put(osc->increment_f, lane, 0.0f);
    put(osc->increment_f_step, lane, 0.0f);
  }
  put(chorus_phase_, lane, 0u);
  for (Ramp* ramp : {&balance_, &high_gain_, &low_gain_, &amp_}) {
    put(ramp->current, lane, 0.0f);
    put(ramp->step, lane, 0.0f);
  }
  LaneControl& c = lanes_[lane];
  c.vco1 = {};
  c.vco2 = {};
  c.balance = {};
  c.amp = {};
  c.filters.reset();
  c.has_pending = false;
  c.has_applied = false;
  const auto open_high = static_cast<float>(DiodeRing::integrator_gain(CUTOFF_BASE_HZ, rate2_));
  const auto open_low = static_cast<float>(DiodeRing::integrator_gain(CUTOFF_TOP_HZ, rate2_));
  c.high_gain = {open_high, false};
  c.low_gain = {open_low, false};
  put(high_gain_.current, lane, open_high);
  put(low_gain_.current, lane, open_low);
  put(vco2_path_, lane, -1);
  put(shape_path_, lane, -1);
}

template <class T>
void BasicPathBank<T>::reset() noexcept {
  for (int lane = 0; lane < COUNT; ++lane) reset(lane);
}

template <class T>
void BasicPathBank<T>::set_phases(int lane, uint32_t phase) noexcept {
  put(vco1_.phase, lane, phase);
  put(vco2_.phase, lane, phase);
}

template <class T>
void BasicPathBank<T>::retarget(Ramp& ramp, RampTarget& target, int lane, float value) noexcept {
  if (target.initialised) {
    put(ramp.current, lane, target.target);
    put(ramp.step, lane, (value - target.target) * STEPS_PER_TICK_INV);
  } else {
    put(ramp.current, lane, value);
    put(ramp.step, lane, 0.0f);
    target.initialised = true;
  }
  target.target = value;
}

template <class T>
void BasicPathBank<T>::retarget(OscState<T>& osc, IncrementTarget& target, int lane,
                                uint32_t value) noexcept {
  const auto value_f = static_cast<float>(value);
  if (target.initialised) {
    const double step =
        std::round((static_cast<double>(value) - target.target) / STEPS_PER_TICK);
    put(osc.increment, lane, target.target);
    put(osc.increment_step, lane, static_cast<uint32_t>(saturate_i32(step)));
    put(osc.increment_f, lane, target.target_f);
    put(osc.increment_f_step, lane, (value_f - target.target_f) * STEPS_PER_TICK_INV);
  } else {
    put(osc.increment, lane, value);
    put(osc.increment_step, lane, 0u);
    put(osc.increment_f, lane, value_f);
    put(osc.increment_f_step, lane, 0.0f);
    target.initialised = true;
  }
  target.target = value;
  target.target_f = value_f;
}

// What builds up from tick to tick in a lane's controls are the cutoff smoothers; everything else
// a tick writes, the next tick overwrites, except the targets the ramps restart from. So a silent
// lane's ticks only move the smoothers and keep the settings, and the lane's next full tick first
// takes those settings as the skipped tick would have (without moving the smoothers again).
template <class T>
bool BasicPathBank<T>::control_idle(int lane, const LaneInput& input) noexcept {
  LaneControl& c = lanes_[lane];
  const CutoffSmoother high = c.filters.high, low = c.filters.low;
  c.filters.move(filter_settings(input));
  const bool at_rest = c.has_pending &&
                       std::memcmp(&high, &c.filters.high, sizeof(CutoffSmoother)) == 0 &&
                       std::memcmp(&low, &c.filters.low, sizeof(CutoffSmoother)) == 0;
  c.pending = input;
  c.has_pending = true;
  return at_rest;
}

template <class T>
bool BasicPathBank<T>::control(int lane, const LaneInput& input) noexcept {
  LaneControl& c = lanes_[lane];
  // Bytes compared: equal bytes are surely equal inputs (differing padding only costs a rest).
  const bool same = !c.has_pending && c.has_applied &&
                    std::memcmp(&c.applied, &input, sizeof(LaneInput)) == 0 && ramps_arrived(lane);
  const CutoffSmoother high = c.filters.high, low = c.filters.low;
  if (c.has_pending) {
    c.has_pending = false;
    apply(lane, c.pending, false);
  }
  apply(lane, input, true);
  std::memcpy(&c.applied, &input, sizeof(LaneInput));
  c.has_applied = true;
  return same && std::memcmp(&high, &c.filters.high, sizeof(CutoffSmoother)) == 0 &&
         std::memcmp(&low, &c.filters.low, sizeof(CutoffSmoother)) == 0;
}

// A ramp whose step is zero stands at its target (the last retarget started it there); with the
// same input the next retarget keeps it so.
template <class T>
bool BasicPathBank<T>::ramps_arrived(int lane) const noexcept {
  for (const Ramp* ramp : {&balance_, &high_gain_, &low_gain_, &amp_}) {
    if (get(ramp->step, lane) != 0.0f) return false;
  }
  for (const OscState<T>* osc : {&vco1_, &vco2_}) {
    if (get(osc->increment_step, lane) != 0u || get(osc->increment_f_step, lane) != 0.0f) {
      return false;
    }
  }
  return true;
}

template <class T>
void BasicPathBank<T>::control(int lane, const PathPanel& panel, double pitch_oct,
                               double vco2_mod_oct, double cutoff_vib_oct, double env,
                               double amp) noexcept {
  control(lane, LaneInput{panel, pitch_oct, vco2_mod_oct, cutoff_vib_oct, env, amp});
}

template <class T>
FilterSettings BasicPathBank<T>::filter_settings(const LaneInput& input) noexcept {
  FilterSettings filter;
  filter.high_pass = input.panel.high_pass;
  filter.low_pass = input.panel.low_pass;
  filter.high_pass_offset = input.panel.high_pass_offset;
  filter.low_pass_offset = input.panel.low_pass_offset;
  filter.stop = input.panel.stop;
  filter.reso = input.panel.reso;
  filter.env = input.panel.env;
  filter.cutoff_vib_oct = input.cutoff_vib_oct;
  filter.env_level = input.env;
  return filter;
}

template <class T>
void BasicPathBank<T>::apply(int lane, const LaneInput& input, bool move_smoothers) noexcept {
  LaneControl& c = lanes_[lane];
  const PathPanel& panel = input.panel;
  const double pitch_oct = input.pitch_oct;
  const double vco2_mod_oct = input.vco2_mod_oct;
  const double amp = input.amp;

  // VCO 1: the footage divides the 2' frequency by 1, 2, 4, 8 or 16.
  double exponent = panel.vco1_pitch_offset + pitch_oct;
  if (std::isnan(exponent)) exponent = 0.0;
  const int footage = std::min<int>(panel.scale, FOOTAGE_COUNT - 1);
  const Vco1Key vco1_key{exponent, rate2_, FOOTAGE_COUNT - 1 - footage};
  retarget(vco1_, c.vco1, lane, c.vco1_increment.get(vco1_key, [&] {
    return increment_of(VCO1_BASE_HZ * fast_exp2(exponent), rate2_,
                        static_cast<int>(vco1_key.shift));
  }));

  // Chorus LFO, shared by the bank (every lane sets the same values).
  const bool fast_chorus = panel.wave == Wave::ChorusII;
  chorus_increment_ = chorus_increment_of(fast_chorus ? 5.0 : 0.8, rate2_);
  chorus_depth_ = fast_chorus ? 0.2f : 0.7f;
  kind_ = routine_kind(panel.wave, panel.select);

  // VCO 2 follows the key at 8' whatever the footage (or stays fixed for Ring Fix).
  Vco2Settings vco2;
  vco2.tuning = panel.tuning;
  vco2.interval = panel.vco2_interval;
  vco2.fine = panel.fine;
  vco2.times_four = panel.select == Select::RingHi || panel.select == Select::PitchedNoise;
  vco2.fixed = panel.select == Select::RingFix;
  const Vco2Key vco2_key{vco2.interval, vco2.fine, pitch_oct + vco2_mod_oct, rate2_,
                         static_cast<uint64_t>(vco2.tuning) | uint64_t{vco2.times_four} << 8 |
                             uint64_t{vco2.fixed} << 16};
  retarget(vco2_, c.vco2, lane, c.vco2_increment.get(vco2_key, [&] {
    return increment_of(hertz(vco2, vco2_key.pitch), rate2_, 0);
  }));

  // Balance, and which FIR paths the mix needs on this lane.
  const double balance = panel.effect ? std::fmin(1.0, std::fmax(0.0, panel.balance)) : 0.0;
  retarget(balance_, c.balance, lane, static_cast<float>(balance));
  const bool active = get(balance_.current, lane) != 0.0f || get(balance_.step, lane) != 0.0f ||
                      c.balance.target != 0.0f;
  const MixKind mix = mix_kind(panel.select);
  put(vco2_path_, lane, active && mix == MixKind::Duet ? -1 : 0);
  put(shape_path_, lane, active && (mix == MixKind::Ring || mix == MixKind::Pitched) ? -1 : 0);

  // Filters.
  const FilterSettings filter = filter_settings(input);
  if (move_smoothers) c.filters.move(filter);
  const FilterTargets targets = c.filters.targets(filter, rate2_);
  retarget(high_gain_, c.high_gain, lane, static_cast<float>(targets.high_pass_gain));
  retarget(low_gain_, c.low_gain, lane, static_cast<float>(targets.low_pass_gain));
  put(high_stage_.k, lane, targets.high_pass_k);
  put(low_stage_.k, lane, targets.low_pass_k);

  // Amp: the bottom 1% is silence; a NaN amp is silence too.
  const double level = amp > 0.01 ? (std::fmin(amp, 1.0) - 0.01) / 0.99 : 0.0;
  retarget(amp_, c.amp, lane, static_cast<float>(level));
}

template class BasicPathBank<Lanes>;
template class BasicPathBank<float>;

}  // namespace zorbel_engine
