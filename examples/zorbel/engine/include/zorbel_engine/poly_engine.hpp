// The synthesizer engine: 20 voices in five 4-lane path banks, stack allocation, the control-rate
// modulation frame, the voice mix and the effects chain, behind the framework's Engine contract.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "weftline_bridge/engine.hpp"
#include "zorbel_engine/allocation.hpp"
#include "zorbel_engine/bank.hpp"
#include "zorbel_engine/fx_chain.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/note_control.hpp"
#include "zorbel_engine/panel.hpp"
#include "zorbel_engine/shared_repeat.hpp"
#include "zorbel_engine/vibrato_lfo.hpp"

namespace zorbel_engine {

inline constexpr int BANKS = VOICES / LANES;
inline constexpr int CHUNK = 64;

class PolyEngine final : public weftline_bridge::Engine {
  struct Token {};

 public:
  // Builds an engine for a sample rate; everything it will ever use is allocated here. A rate
  // that is not a positive finite number gives nullptr and, when asked for, the reason.
  static std::unique_ptr<PolyEngine> build(double sample_rate, std::string* error = nullptr);
  PolyEngine(Token, double sample_rate);
  PolyEngine(const PolyEngine&) = delete;
  PolyEngine& operator=(const PolyEngine&) = delete;

  // audio thread
  void note(const weftline_bridge::NoteEvent& event) noexcept override;
  // audio thread
  void set_param(uint32_t index, float value) noexcept override;
  // audio thread
  void expression(const weftline_bridge::NoteExpression& e) noexcept override;
  // audio thread
  void param_mod(const weftline_bridge::ParamMod& m) noexcept override;
  // audio thread
  uint32_t take_note_ends(std::span<weftline_bridge::NoteEnd> out) noexcept override {
    return notes_.take_ends(out);
  }
  // audio thread
  void process(weftline_bridge::Channels channels) noexcept override;
  // audio thread
  void reset() noexcept override;
  // audio thread
  void meters(weftline_bridge::MeterSink& sink) noexcept override;
  // audio thread
  void set_tempo(double bpm) noexcept override;
  // audio thread: keys the tuning leaves silent start no voices; held notes take the new pitch
  // at the next block, a held key the new tuning silences keeps its pitch
  void set_tuning(const weftline_bridge::KeyTuning* tuning) noexcept override;
  // audio thread: for SLEEP_AFTER_S no voice has sounded, no key or pedal held one, and the
  // output stayed below SILENCE_FLOOR (what was left of the effects' tails is then cleared)
  bool silent() const noexcept override { return silent_; }
  // the voices' release to silence and the effects' tails down to TAIL_FLOOR_DB
  uint32_t tail_frames() const noexcept override { return tail_frames_; }

  // Output below this level counts as silence: -120 dBFS.
  static constexpr float SILENCE_FLOOR = 1e-6f;
  // How long the silence lasts before the engine sleeps. While it sleeps its time stands still
  // (the vibrato LFO among it), so it waits out the short rests inside a phrase, which then
  // plays on exactly as it always did.
  static constexpr double SLEEP_AFTER_S = 2.0;
  // The reported tail ends where a full-scale sound has fallen this far.
  static constexpr double TAIL_FLOOR_DB = -90.0;

  // The widest instruction set the banks may use (as far as the CPU has it); every level renders
  // the same samples. Tools and tests compare them.
  void set_simd(Simd level) noexcept;
  // Whether silent voices whose control ticks have come to rest skip them (on by default). Both
  // settings render the same samples; tests compare them.
  void set_rest(bool allowed) noexcept { rest_allowed_ = allowed; }

  // Views for tools and tests.
  const Allocation& allocation() const noexcept { return alloc_; }
  const VoiceTable& voices() const noexcept { return table_; }
  const PathBank& bank(int b) const noexcept { return banks_[b]; }
  const PanelParams& panel() const noexcept { return panel_; }
  const StackSettings& stack_settings() const noexcept { return stack_; }
  const Matrix& matrix() const noexcept { return matrix_; }
  const NoteControl& notes() const noexcept { return notes_; }
  const FxChain& chain() const noexcept { return chain_; }
  double pitch(int v) const noexcept { return pitch_[v]; }
  double key_note(uint8_t key) const noexcept { return key_note_[key & 0x7F]; }
  const SourceValues& last_sources(int v) const noexcept { return last_sources_[v]; }
  double bend() const noexcept { return bend_; }
  double gain() const noexcept { return gain_; }
  double tempo() const noexcept { return tempo_; }
  bool repeat_sync() const noexcept { return repeat_sync_; }
  uint64_t control_ticks() const noexcept { return control_ticks_; }
  uint32_t control_countdown() const noexcept { return control_countdown_; }
  bool bank_running(int b) const noexcept { return !table_.voice[b * LANES].bank_idle(); }
  bool at_rest(int v) const noexcept { return at_rest_[v]; }

 private:
  void note_on(const weftline_bridge::NoteOn& on) noexcept;
  void note_off(const weftline_bridge::NoteOff& off) noexcept;
  void free_silent() noexcept;
  void set_row(uint32_t index, float value) noexcept;
  void midi(uint8_t status, uint8_t data1, uint8_t data2) noexcept;
  void apply_start_phases() noexcept;
  void update_block_sources() noexcept;
  void render_chunk(double* left, double* right, double* mono, int frames) noexcept;
  void render_run(double* left, double* right, double* mono, int frames) noexcept;
  void control_tick() noexcept;
  // the steps of control_tick, inlined into it
  using VoiceFlags = std::array<bool, VOICES>;
  inline const DestValues& tick_shared_modulation() noexcept;
  inline void tick_repeat_clock(double rate_mod) noexcept;
  inline void tick_voices(const VoiceContext& ctx, VoiceFlags& skipped,
                          VoiceFlags& unchanged) noexcept;
  inline bool tick_voice(int v, const VoiceContext& ctx, bool shapes, bool quiet) noexcept;
  inline void add_expressions(int v, DestValues& targets, bool snapped) noexcept;
  inline void control_lanes(const VoiceFlags& skipped, const VoiceFlags& unchanged) noexcept;
  bool reads_lfo() const noexcept;
  void track_bank_idle() noexcept;
  void align_chorus_phases() noexcept;
  bool quiet_after(weftline_bridge::Channels channels) const noexcept;
  void update_tail() noexcept;
  double chorus_lfo(int v) const noexcept;

  // silence and tail
  double sample_rate_;
  bool silent_ = false;
  uint64_t quiet_frames_ = 0;  // since the output last rose above the floor
  uint64_t sleep_after_frames_;
  uint32_t tail_frames_ = 0;
  std::array<float, row::COUNT> last_values_;  // what set_param last took, NaN before
  void wake() noexcept {
    silent_ = false;
    quiet_frames_ = 0;
  }

  // allocation and stacks
  Allocation alloc_;
  double bend_ = 0.0;  // semitones, +-2
  FxChain chain_;
  Matrix matrix_;
  StackSettings stack_;
  PanelParams panel_;

  // keys: the pitch each plays (MIDI note numbers; a key's own number in equal temperament)
  std::array<double, 128> key_note_{};
  std::array<bool, 128> key_sounds_{};

  // per voice
  std::array<double, VOICES> pitch_{};  // octaves above C2
  VoiceTable table_;
  std::array<SourceValues, VOICES> last_sources_{};
  std::array<Smoothers, VOICES> smoothers_{};
  std::array<PathBank, BANKS> banks_;
  std::array<LaneInput, VOICES> lane_inputs_;  // what each lane gets at a tick (kept, not rebuilt)

  // per note: expressions and modulation, and the volume each voice's output is scaled by
  // (smoothed at the tick, ramped across the run)
  NoteControl notes_;
  std::array<double, VOICES> volume_{};
  std::array<ostrel_dsp::BlockRamp, VOICES> volume_ramp_{};
  PanelParams voice_panel_;  // the panel with one voice's modulation, rebuilt at its tick

  // Voices at rest: silent (idle, or in a sleeping bank), and their last tick changed nothing,
  // their lane included. While nothing they read changes (no event, no parameter, no LFO
  // reading), their ticks are left out.
  uint64_t inputs_generation_ = 0;  // counts the events and parameters that ticks read
  uint64_t tick_generation_ = 0;    // inputs_generation_ at the last tick
  std::array<bool, VOICES> at_rest_{};
  bool rest_allowed_ = true;

  // shared modulators
  VibratoLfo lfo_;
  Smoothers shared_smoothers_;
  SharedRepeat repeat_;

  // frame
  double mix_mono_ = 0.0, mix_left_ = 0.0, mix_right_ = 0.0;
  uint32_t control_countdown_ = 0;
  int gate_frames_ = 2;  // frames that still need the gate transfer
  uint64_t control_ticks_ = 0;
  double tempo_ = 120.0;
  double gain_ = 1.0;
  double mod_wheel_ = 0.0;
  double channel_pressure_ = 0.0;
  bool repeat_sync_ = false;
};

}  // namespace zorbel_engine
