// One voice's control-rate state: envelope, glide, bender, delay ramp, vibrato, fade and idle
// detection, turned once per control tick into its bank lane's controls and three mixer ramps.
#pragma once

#include <cstdint>

#include "ostrel_dsp/block_ramp.hpp"
#include "zorbel_engine/effect_vco.hpp"  // C2_HZ
#include "zorbel_engine/last_result.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/panel.hpp"
#include "zorbel_engine/portamento_glide.hpp"
#include "zorbel_engine/rc_envelope.hpp"

namespace zorbel_engine {

// What the shared modulators hand every voice at a control tick.
struct VoiceContext {
  double lfo = 0.0;  // vibrato LFO triangle, -1..1
  bool repeat_gate = false;
  bool repeat_fired = false;
};

class ZorbelVoice {
 public:
  ZorbelVoice() noexcept : ZorbelVoice(48000.0, true) {}
  ZorbelVoice(double sample_rate, bool idle_enabled) noexcept;

  void reset() noexcept;

  // Per sample, from the engine's gate and retrigger arrays; rises latch until the next tick.
  void transfer_gate(bool gate, bool retrigger) noexcept {
    if (gate) {
      if (!gate_) gate_rise_ = true;
      gate_ = true;
      if (retrigger && !retrig_) retrig_rise_ = true;
    } else {
      gate_ = false;
    }
    retrig_ = retrigger;
  }

  // Control tick, first half: gates, repeat, envelope, delay ramp, bender and glide.
  // `pre` carries the envelope-time modulation when some slot shapes the envelope.
  void tick(const VoiceContext& ctx, const PanelParams& panel, const DestValues* pre,
            double pitch) noexcept;

  // Control tick, second half, with the smoothed matrix outputs: vibrato, pitch, level, fade,
  // pan and idle detection. Returns what the bank lane gets: the panel's path settings with this
  // voice's modulation added, its pitch (vibrato, glide and Pitch modulation included), VCO 2
  // modulation, cutoff vibrato, envelope level and amp.
  LaneInput apply(const VoiceContext& ctx, const DestValues& d, bool snapped,
                     const PanelParams& panel) noexcept;

  // Stealing: fade out from the current amplitude over 5 ms.
  void start_fade() noexcept {
    if (!fading_) amp_snapshot_ = amp_;
    fading_ = true;
  }
  // A stolen voice taken by a new stack goes on from its faded level instead of finishing the fade.
  void resume_from_fade() noexcept {
    envelope_.level *= fade_gain_;
    fading_ = false;
    fade_gain_ = 1.0;
  }
  // A released solo voice brought back by a new key restarts its envelope.
  void latch_gate_rise() noexcept { gate_rise_ = true; }
  void set_glide_scale(double scale) noexcept { glide_.set_scale(scale); }

  // Per sample, by the mixer.
  void advance_ramps() noexcept {
    level_ramp_.advance();
    left_ramp_.advance();
    right_ramp_.advance();
  }
  double left_gain() const noexcept { return left_ramp_.current; }
  double right_gain() const noexcept { return right_ramp_.current; }
  double level() const noexcept { return level_ramp_.current; }

  // Idle bookkeeping, written by the engine per bank.
  void set_bank_idle(bool all_idle) noexcept {
    bank_woke_ = bank_idle_ && !all_idle;
    bank_idle_ = all_idle;
  }

  // state
  bool gate() const noexcept { return gate_; }
  bool gate_rise() const noexcept { return gate_rise_; }
  bool gate_out() const noexcept { return gate_out_; }
  bool fading() const noexcept { return fading_; }
  bool idle() const noexcept { return idle_; }
  bool bank_idle() const noexcept { return bank_idle_; }
  bool bank_woke() const noexcept { return bank_woke_; }
  double envelope_level() const noexcept { return envelope_.level; }
  EnvStage envelope_stage() const noexcept { return envelope_.stage; }
  double delay_ramp() const noexcept { return delay_ramp_; }
  double bender_offset_hz() const noexcept { return bender_offset_; }
  double glide_hz() const noexcept { return glide_.value; }
  double glide_scale() const noexcept { return glide_.scale; }
  double vibrato_hz() const noexcept { return vibrato_hz_; }
  double pitch() const noexcept { return pitch_; }
  double amp() const noexcept { return amp_; }
  // Whether the matrix sees this voice's own sources (Amp routings need it to fall silent).
  bool in_scope() const noexcept { return gate_ || envelope_.level > 0.0 || fading_; }

 private:
  // mixer ramps
  ostrel_dsp::BlockRamp level_ramp_;
  ostrel_dsp::BlockRamp left_ramp_;
  ostrel_dsp::BlockRamp right_ramp_;

  // modulators
  RcEnvelope envelope_;
  double bender_coefficient_ = 0.0;
  double bender_offset_ = 0.0;
  double delay_ramp_ = 0.0;
  double vibrato_hz_ = 0.0;
  double vibrato_amount_ = 0.0;

  // outputs
  double control_rate_;
  double pitch_ = 0.0;
  LastResult<double, double> octaves_;  // log2 of the frequency over C2, by the frequency
  LastResult<double, double> depth_;    // the vibrato depth's taper, by the knob plus modulation
  double amp_ = 0.0;
  double fade_gain_ = 1.0;
  double amp_snapshot_ = 0.0;
  PortamentoGlide glide_;
  uint32_t quiet_ticks_ = 3;

  // flags
  bool gate_ = false;
  bool gate_rise_ = false;
  bool retrig_ = false;
  bool retrig_rise_ = false;
  bool gate_out_ = false;
  bool repeat_pending_ = false;
  bool fading_ = false;
  bool idle_enabled_;
  bool idle_;
  bool bank_idle_;
  bool bank_woke_ = false;
};

}  // namespace zorbel_engine
