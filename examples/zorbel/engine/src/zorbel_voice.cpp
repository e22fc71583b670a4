// Control-tick update of a voice and the lane controls it produces.
#include "zorbel_engine/zorbel_voice.hpp"

#include <cmath>
#include <numbers>

#include "zorbel_engine/audio_taper.hpp"
#include "zorbel_engine/control_period.hpp"
#include "zorbel_engine/fast_exp2.hpp"

namespace zorbel_engine {

ZorbelVoice::ZorbelVoice(double sample_rate, bool idle_enabled) noexcept
    : control_rate_(sample_rate * TICKS_PER_SAMPLE),
      idle_enabled_(idle_enabled),
      idle_(idle_enabled),
      bank_idle_(idle_enabled) {
  envelope_.dt = 1.0 / control_rate_;
  // The bender returns to pitch with an 80 ms time constant.
  bender_coefficient_ = 0.08 * control_rate_ > 1.0 ? std::exp(-1.0 / (0.08 * control_rate_)) : 0.0;
  glide_.rate = control_rate_;
  // The mixer ramps reach each tick's target in one control period.
  for (ostrel_dsp::BlockRamp* ramp : {&level_ramp_, &left_ramp_, &right_ramp_}) {
    ramp->factor = TICKS_PER_SAMPLE;
  }
  left_ramp_.jump(1.0);
  right_ramp_.jump(1.0);
}

void ZorbelVoice::reset() noexcept {
  envelope_.reset();
  glide_.reset();
  level_ramp_.jump(0.0);
  left_ramp_.jump(1.0);
  right_ramp_.jump(1.0);
  bender_offset_ = 0.0;
  delay_ramp_ = 0.0;
  vibrato_hz_ = 0.0;
  vibrato_amount_ = 0.0;
  pitch_ = 0.0;
  amp_ = 0.0;
  fade_gain_ = 1.0;
  amp_snapshot_ = 0.0;
  fading_ = false;
  // One below the idle threshold of 4, so a single quiet tick after a reset is enough to idle the
  // voice again.
  quiet_ticks_ = 3;
  gate_out_ = false;
  repeat_pending_ = false;
  gate_ = gate_rise_ = retrig_ = retrig_rise_ = false;
  idle_ = idle_enabled_;
  bank_idle_ = idle_enabled_;
  bank_woke_ = false;
}

// Run this before apply(), which reads the envelope level, vibrato amount and glide value left
// here. The rise flags are cleared at the end, so one key edge acts on one tick. A null pre leaves
// the envelope times at their panel values.
void ZorbelVoice::tick(const VoiceContext& ctx, const PanelParams& panel, const DestValues* pre,
                       double pitch) noexcept {
  bool trigger = gate_rise_ || retrig_rise_;
  if (panel.repeat_on) {
    // A new key holds the gate open until the repeat clock next fires, so a note pressed in the
    // clock's low half still sounds at once. Letting go of the key drops the wait.
    repeat_pending_ = gate_ && !ctx.repeat_fired && (repeat_pending_ || trigger);
    gate_out_ = gate_ && (ctx.repeat_gate || repeat_pending_);
    trigger = trigger || (gate_ && ctx.repeat_fired);
  } else {
    repeat_pending_ = false;
    gate_out_ = gate_;
  }

  // A fading voice keeps its envelope frozen, which gives apply() a fixed level to scale down.
  if (!fading_) {
    EnvelopeParams p{panel.attack, panel.decay, panel.sustain, panel.long_times};
    if (pre != nullptr) {
      p.attack += (*pre)[dest::ATTACK] + (*pre)[dest::ENV_LENGTH];
      p.decay += (*pre)[dest::DECAY] + (*pre)[dest::ENV_LENGTH];
    }
    envelope_.tick(gate_out_, trigger, p);
  }

  // Delayed vibrato fades in over 0.6 s from key down.
  if (gate_rise_) delay_ramp_ = 0.0;
  // This follows the key and not the repeat gate, so repeats don't restart the fade-in. After
  // release the value holds until the next key down.
  if (gate_) delay_ramp_ = std::fmin(1.0, delay_ramp_ + 1.0 / (control_rate_ * 0.6));
  vibrato_amount_ = panel.vibrato ? 1.0 : panel.delay_vibrato ? delay_ramp_ : 0.0;

  if (panel.bender) {
    if (gate_rise_) {
      bender_offset_ = -20.0;
    } else {
      bender_offset_ *= bender_coefficient_;
      // The offset is never positive, so a one-sided test is enough. Decaying from -20 Hz to
      // -0.001 Hz takes about ten time constants, or 0.8 s.
      if (bender_offset_ > -0.001) bender_offset_ = 0.0;
    }
  } else {
    bender_offset_ = 0.0;
  }

  // Pitch counts octaves from C2_HZ, so 1.0 doubles the frequency, and NaN plays C2_HZ itself. The
  // bend is added in Hz, which makes it a wider interval on low notes.
  const double hz = (std::isnan(pitch) ? C2_HZ : C2_HZ * fast_exp2(pitch)) + bender_offset_;
  glide_.tick(panel.glide_time, panel.portamento_on, hz);

  gate_rise_ = false;
  retrig_rise_ = false;
}

LaneInput ZorbelVoice::apply(const VoiceContext& ctx, const DestValues& d, bool snapped,
                                const PanelParams& panel) noexcept {
  LaneInput out{.panel = panel.path};

  // Vibrato is a frequency deviation of up to +-27 Hz, not a pitch ratio.
  const double depth_knob = panel.vibrato_depth + d[dest::VIBRATO_DEPTH];
  const double depth = depth_.get(depth_knob, [depth_knob] { return audio_taper::of(depth_knob); });
  vibrato_hz_ = vibrato_amount_ * 27.0 * depth * ctx.lfo;
  out.cutoff_vib_oct = panel.cutoff_vibrato ? 4.0 * depth * ctx.lfo : 0.0;

  const double hz = vibrato_hz_ + glide_.value;
  // The floor of 1 Hz keeps log2 defined: a glide value of 20 Hz with -27 Hz of vibrato would
  // otherwise pass in -7. The PITCH destination is in semitones, hence the division by 12.
  pitch_ = octaves_.get(hz, [hz] { return std::log2(std::fmax(hz, 1.0) / C2_HZ); }) +
           d[dest::PITCH] / 12.0;

  const double c = envelope_.level;
  double level = c;
  // The gate counts as well as the level, because a held note can still be at level zero when its
  // attack begins.
  if (c > 0.0 || gate_ || fading_) {
    if (fading_) {
      // Stolen voices fall silent in 5 ms from where they were.
      fade_gain_ = std::fmax(0.0, fade_gain_ - 1.0 / (control_rate_ * 0.005));
      level = c * fade_gain_;
      amp_ = amp_snapshot_ * fade_gain_;
      // Zeroing the envelope along with the flag keeps the old level from returning on the next
      // tick, once fade_gain_ is back at 1.
      if (fade_gain_ <= 0.0) {
        envelope_.level = 0.0;
        envelope_.stage = EnvStage::Release;
        fading_ = false;
        fade_gain_ = 1.0;
      }
    } else {
      amp_ = std::fmin(1.0, std::fmax(0.0, d[dest::AMP]));
    }
  } else {
    amp_ = 0.0;
  }

  out.panel.balance += d[dest::BALANCE];
  out.panel.reso += d[dest::RESO];
  out.panel.env += d[dest::FILTER_ENV];
  out.panel.vco1_pitch_offset += d[dest::VCO1_PITCH] / 12.0;
  out.panel.low_pass_offset += d[dest::LOW_PASS] + d[dest::CUTOFF];
  out.panel.high_pass_offset += d[dest::HIGH_PASS] + d[dest::CUTOFF];
  out.pitch_oct = pitch_;
  out.vco2_mod_oct = d[dest::VCO2_PITCH] / 12.0;
  // This is the envelope before the fade; a stolen voice is silenced through amp and the level
  // ramp instead.
  out.env = c;
  out.amp = amp_;

  level_ramp_.set_target(level);

  // Equal-power pan, unity at the centre.
  double left = 1.0;
  double right = 1.0;
  const double p = d[dest::PAN];
  if (p != 0.0) {
    // At p = -1 theta is 0, giving left 1.414 and right 0; near p = 0 both approach 1. The squares
    // of the two gains sum to 2 at each position.
    const double theta = (std::fmin(1.0, std::fmax(-1.0, p)) + 1.0) * (std::numbers::pi / 4.0);
    left = std::numbers::sqrt2 * std::cos(theta);
    right = std::numbers::sqrt2 * std::sin(theta);
  }
  if (snapped) {
    left_ramp_.jump(left);
    right_ramp_.jump(right);
  } else {
    left_ramp_.set_target(left);
    right_ramp_.set_target(right);
  }

  if (amp_ > 0.01) {
    quiet_ticks_ = 0;
    idle_ = false;
  } else if (idle_enabled_) {
    quiet_ticks_ += 1;
    // Putting the count back to 3 makes each further quiet tick reach 4 again, so the voice stays
    // idle and the counter can't grow without limit.
    if (quiet_ticks_ >= 4) {
      quiet_ticks_ = 3;
      idle_ = true;
    }
  }
  return out;
}

}  // namespace zorbel_engine
