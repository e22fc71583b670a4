// The effects chain: parameter intake, kernel settings, and the per-chunk signal path.
#include "zorbel_engine/fx_chain.hpp"

#include <cmath>
#include <span>

#include "zorbel_engine/fx_mapping.hpp"

namespace zorbel_engine {
namespace {

// Turns effect parameters into kernel settings and runs audio through chorus, delay, reverb and
// limiter. set_param() only stores a value and marks it dirty; update() then pushes everything at
// once, so several changes cost one push. process() takes the input peaks, runs the effects if one
// is active, applies the gain and then limits. The trim is not applied there: push_settings() sets
// up its ramp, and PolyEngine multiplies it in through advance_trim() before calling process().
double trim_gain_for(float trim_db) noexcept {
  return std::pow(10.0, static_cast<double>(trim_db) / 20.0);
}

}  // namespace

// The trim ramp lasts 20 ms and at least one sample, which is 960 samples at 48 kHz. The level
// falls per sample with a 3 s time constant. The depth coefficient belongs to one process() call
// and reckons with a call every 64 samples, for a glide of 50 ms.
FxChain::FxChain(double sample_rate)
    : chorus_(static_cast<float>(sample_rate)),
      delay_(static_cast<float>(sample_rate)),
      reverb_(static_cast<float>(sample_rate)),
      limiter_(ostrel_dsp::master_limiter(static_cast<float>(sample_rate))),
      trim_length_(static_cast<uint32_t>(std::fmax(std::floor(0.02 * sample_rate), 1.0))),
      level_decay_(std::exp(-1.0 / (3.0 * sample_rate))),
      depth_coefficient_(
          1.0f - std::exp(-1.0f / std::fmax(static_cast<float>(sample_rate) / 64.0f * 0.05f, 1.0f))) {
  chorus_settings_ = {.rate = 1.0f,
                      .depth = 1.0f,
                      .mix = 0.5f,
                      .hiss = 0.0f,
                      .drift = 0.0f,
                      .ripple = 0.0f,
                      .on = false,
                      .mode = false};
  delay_settings_ = {.division = 10,
                     .time_s = 0.375f,
                     .tempo_bpm = 120.0f,
                     .feedback = 0.45f,
                     .mix = 0.25f,
                     .colour = 0.0f,
                     .on = false,
                     .sync = false,
                     .ping_pong = true};
  reverb_settings_ = {.size = 0.5f,
                      .decay_s = reverb_decay_seconds(REVERB_DECAY_DEFAULT_POSITION),
                      .damp = 0.4f,
                      .mix = 0.3f,
                      .low_cut_hz = reverb_low_cut_hz(REVERB_LOW_CUT_DEFAULT_POSITION),
                      .on = false};
  // Pushed here so that the kernels hold these defaults before the first update().
  push_settings();
}

// False means the row is not an effect's, and PolyEngine::set_row() then tries its own rows.
// Continuous values such as rates and mixes are stored as they come, while the trim is limited
// here.
bool FxChain::set_param(uint32_t index, float value) noexcept {
  switch (index) {
    case fx_row::TRIM: trim_db_ = ostrel_dsp::limit(value, TRIM_MIN_DB, TRIM_MAX_DB); break;
    case fx_row::CHORUS_ON: chorus_settings_.on = toggle_on(value); break;
    case fx_row::CHORUS_MODE: chorus_settings_.mode = toggle_on(value); break;
    case fx_row::CHORUS_RATE: chorus_settings_.rate = value; break;
    case fx_row::CHORUS_DEPTH: chorus_settings_.depth = value; break;
    case fx_row::CHORUS_MIX: chorus_settings_.mix = value; break;
    case fx_row::CHORUS_HISS: chorus_settings_.hiss = value; break;
    case fx_row::CHORUS_DRIFT: chorus_settings_.drift = value; break;
    case fx_row::CHORUS_RIPPLE: chorus_settings_.ripple = value; break;
    case fx_row::DELAY_ON: delay_settings_.on = toggle_on(value); break;
    case fx_row::DELAY_TIME: delay_settings_.time_s = value; break;
    case fx_row::DELAY_SYNC: delay_settings_.sync = toggle_on(value); break;
    case fx_row::DELAY_DIVISION: delay_settings_.division = choice_entry(index, value); break;
    case fx_row::DELAY_FEEDBACK: delay_settings_.feedback = value; break;
    case fx_row::DELAY_MIX: delay_settings_.mix = value; break;
    case fx_row::DELAY_PING_PONG: delay_settings_.ping_pong = toggle_on(value); break;
    case fx_row::REVERB_ON: reverb_settings_.on = toggle_on(value); break;
    case fx_row::REVERB_SIZE: reverb_settings_.size = value; break;
    case fx_row::REVERB_DECAY: reverb_settings_.decay_s = reverb_decay_seconds(value); break;
    case fx_row::REVERB_DAMP: reverb_settings_.damp = value; break;
    case fx_row::REVERB_MIX: reverb_settings_.mix = value; break;
    case fx_row::LIMIT: limit_ = toggle_on(value); break;
    case fx_row::REVERB_LOW_CUT: reverb_settings_.low_cut_hz = reverb_low_cut_hz(value); break;
    case fx_row::DELAY_COLOUR: delay_settings_.colour = value; break;
    // Leaves before dirty_ is set, so a foreign row causes no push.
    default: return false;
  }
  dirty_ = true;
  return true;
}

void FxChain::update() noexcept {
  if (!dirty_) return;
  dirty_ = false;
  push_settings();
}

void FxChain::set_tempo(float bpm) noexcept {
  if (bpm == tempo_) return;
  tempo_ = bpm;
  // Only a synced delay needs a push now. Otherwise the tempo waits in tempo_ and travels with the
  // next push_settings().
  if (delay_settings_.sync) dirty_ = true;
}

ostrel_dsp::ChorusParams FxChain::chorus_params() const noexcept {
  ostrel_dsp::ChorusParams params = chorus_settings_;
  // The glided depth replaces the panel's, so a push for some other parameter cannot make a
  // gliding depth jump.
  params.depth = applied_depth_;
  return params;
}

void FxChain::push_settings() noexcept {
  // A silent chorus takes a new depth at once; a sounding one glides there (see process).
  if (!chorus_.active()) applied_depth_ = chorus_settings_.depth;
  depth_target_ = chorus_settings_.depth;
  chorus_.set_params(chorus_params());

  ostrel_dsp::DelayParams delay = delay_settings_;
  // The live tempo goes into a copy; the tempo_bpm inside delay_settings_ keeps its initial value.
  delay.tempo_bpm = tempo_;
  delay_.set_params(delay);

  reverb_.set_params(reverb_settings_);
  limiter_.set_params({.on = limit_});

  const double g = trim_gain_for(trim_db_);
  // Every push passes here, so an unchanged gain must not restart a ramp that is under way.
  if (g != trim_target_) {
    trim_target_ = g;
    trim_remaining_ = trim_length_;
    // Starts from the gain reached so far, so a change in mid-ramp makes no step. From 1.0 to 0.5
    // over 960 samples this is about -0.00052 per sample.
    trim_step_ = (g - trim_current_) / static_cast<double>(trim_length_);
  }
}

// audio thread
void FxChain::process(const double* left, const double* right, const double* mono, double gain,
                      float* out_left, float* out_right, float* out_mono, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    // Written so that NaN samples leave the peaks alone.
    const float l = std::fabs(static_cast<float>(left[i]));
    const float r = std::fabs(static_cast<float>(right[i]));
    if (l > peak_left_) peak_left_ = l;
    if (r > peak_right_) peak_right_ = r;
  }

  // One glide step per call whatever n is, so the chunk length affects how long the glide takes.
  if (applied_depth_ != depth_target_) {
    ostrel_dsp::glide(applied_depth_, depth_target_, depth_coefficient_);
    chorus_.set_params(chorus_params());
  }

  // Decided before the kernels run and used again for the mono output, so both choices agree
  // within a chunk even if a kernel's state changes meanwhile.
  const bool effects = chorus_.active() || delay_.active() || reverb_.active();
  if (effects) {
    for (std::size_t i = 0; i < n; ++i) {
      out_left[i] = static_cast<float>(left[i]);
      out_right[i] = static_cast<float>(right[i]);
    }
    const std::span<float> l(out_left, n);
    const std::span<float> r(out_right, n);
    // The kernels work in place and in series: the delay repeats the chorused sound, and the
    // reverb takes in both.
    chorus_.process_block(l, r);
    delay_.process_block(l, r);
    reverb_.process_block(l, r);
    for (std::size_t i = 0; i < n; ++i) {
      // NaN samples leave the level alone.
      level_ = ostrel_dsp::larger(ostrel_dsp::larger(level_ * level_decay_,
                                                     std::fabs(static_cast<double>(out_left[i]))),
                                  std::fabs(static_cast<double>(out_right[i])));
      out_left[i] = static_cast<float>(out_left[i] * gain);
      out_right[i] = static_cast<float>(out_right[i] * gain);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      // The level is taken before the gain in both branches, so the volume setting does not move
      // it.
      level_ = ostrel_dsp::larger(ostrel_dsp::larger(level_ * level_decay_, std::fabs(left[i])),
                                  std::fabs(right[i]));
      out_left[i] = static_cast<float>(left[i] * gain);
      out_right[i] = static_cast<float>(right[i] * gain);
    }
  }

  // Must be read before process_block() can change the limiter's state. A limiter switched off
  // still counts as working while its current level is above 0.
  const bool limiter_silent = !limit_ && !(limiter_.level().current > 0.0f);
  limiter_.process_block(std::span<float>(out_left, n), std::span<float>(out_right, n));

  if (!effects && limiter_silent) {
    // Nothing touched the signal: the mono output keeps the engine's own mono mix.
    for (std::size_t i = 0; i < n; ++i) out_mono[i] = static_cast<float>(mono[i] * gain);
  } else {
    // The mean of the processed channels, so mono carries the effects too: 0.5 and 0.3 give 0.4.
    for (std::size_t i = 0; i < n; ++i) out_mono[i] = (out_left[i] + out_right[i]) * 0.5f;
  }
}

double FxChain::tail_s(double floor_db) const noexcept {
  ostrel_dsp::DelayParams delay = delay_settings_;
  delay.tempo_bpm = tempo_;
  // The effects run in series, so their tails add up. Chorus and limiter add a fixed delay each,
  // and only when switched on.
  double tail = ostrel_dsp::delay_tail_s(delay, floor_db) +
                ostrel_dsp::reverb_tail_s(reverb_settings_, floor_db);
  if (chorus_settings_.on) tail += ostrel_dsp::StereoChorus::MAX_DELAY_S;
  if (limit_) tail += ostrel_dsp::LimiterCore::LOOKAHEAD_S;
  return tail;
}

void FxChain::reset() noexcept {
  chorus_.reset();
  delay_.reset();
  reverb_.reset();
  limiter_.reset();

  // With the target already at the trim's gain, push_settings() below finds no change and starts
  // no ramp.
  trim_target_ = trim_gain_for(trim_db_);
  trim_current_ = trim_target_;
  trim_step_ = 0.0;
  trim_remaining_ = 0;
  if (trim_length_ == 0) trim_length_ = 1;

  // Current and target depth are made equal, so the next process() has nothing to glide.
  applied_depth_ = chorus_settings_.depth;
  depth_target_ = applied_depth_;
  dirty_ = false;
  push_settings();

  peak_left_ = 0.0f;
  peak_right_ = 0.0f;
  level_ = 0.0;
}

}  // namespace zorbel_engine
