// The engine frame: block, control tick and sample loop, note and parameter dispatch.
#include "zorbel_engine/poly_engine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <variant>

namespace zorbel_engine {
namespace {

// Voices at rest are recognised by comparing their bytes before and after a tick.
static_assert(std::is_trivially_copyable_v<ZorbelVoice> && std::is_trivially_copyable_v<Smoothers>);
static_assert(static_cast<int>(Distribution::Rnd) + 1 == DISTRIBUTION_COUNT);

std::array<PathBank, BANKS> make_banks(double rate) {
  return {PathBank(rate), PathBank(rate), PathBank(rate), PathBank(rate), PathBank(rate)};
}


}  // namespace

std::unique_ptr<PolyEngine> PolyEngine::build(double sample_rate, std::string* error) {
  if (!(sample_rate > 0.0) || !std::isfinite(sample_rate)) {
    if (error != nullptr) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", sample_rate);
      *error = std::string("sample rate must be positive, not ") + text;
    }
    return nullptr;
  }
  return std::make_unique<PolyEngine>(Token{}, sample_rate);
}

PolyEngine::PolyEngine(Token, double sample_rate)
    : sample_rate_(sample_rate),
      sleep_after_frames_(static_cast<uint64_t>(std::ceil(SLEEP_AFTER_S * sample_rate))),
      chain_(sample_rate),
      banks_(make_banks(sample_rate)) {
  last_values_.fill(std::numeric_limits<float>::quiet_NaN());
  set_tuning(nullptr);
  const double cr = sample_rate * TICKS_PER_SAMPLE;
  // Pitch modulation settles in about 1.3 ms per stage, everything else in 5 ms.
  const double fast = 1.0 - std::exp(-1.0 / (0.0013 * cr));
  const double slow = 1.0 - std::exp(-1.0 / (0.005 * cr));
  for (Smoothers& s : smoothers_) {
    s.fast = fast;
    s.slow = slow;
  }
  shared_smoothers_.fast = fast;
  shared_smoothers_.slow = slow;
  lfo_.rate = cr;
  repeat_.rate = cr;
  table_.voice.fill(ZorbelVoice(sample_rate, true));
  table_.out_gain.fill(1.0);
  for (ostrel_dsp::BlockRamp& ramp : volume_ramp_) ramp.factor = TICKS_PER_SAMPLE;
  chain_.set_tempo(120.0f);
  set_simd(simd_from_environment());
  reset();
  update_tail();
}

void PolyEngine::reset() noexcept {
  alloc_.reset();
  table_.poly_pressure.fill(0.0);
  for (SourceValues& s : table_.sources) s.fill(0.0);
  table_.gate.fill(false);
  table_.retrigger.fill(false);
  table_.snap.fill(false);
  table_.start_phase.fill(std::nullopt);
  table_.out_gain.fill(1.0);
  notes_.retire_all();
  volume_.fill(1.0);
  for (ostrel_dsp::BlockRamp& ramp : volume_ramp_) ramp.jump(1.0);
  mod_wheel_ = 0.0;
  channel_pressure_ = 0.0;
  lfo_.reset();
  repeat_.reset();
  for (ZorbelVoice& v : table_.voice) v.reset();
  for (PathBank& b : banks_) b.reset();
  const DestValues zero{};
  for (Smoothers& s : smoothers_) s.snap(zero);
  shared_smoothers_.snap(zero);
  for (SourceValues& s : last_sources_) s.fill(0.0);
  control_countdown_ = 0;
  gate_frames_ = 2;
  at_rest_.fill(false);
  ++inputs_generation_;
  mix_mono_ = mix_left_ = mix_right_ = 0.0;
  chain_.reset();
  wake();
}

void PolyEngine::set_simd(Simd level) noexcept {
  for (PathBank& b : banks_) b.set_simd(level);
}

void PolyEngine::set_tempo(double bpm) noexcept {
  const double tempo = bpm > 0.0 && std::isfinite(bpm) ? bpm : 120.0;
  if (tempo == tempo_) return;
  tempo_ = tempo;
  chain_.set_tempo(static_cast<float>(tempo_));
  wake();
  update_tail();
}

void PolyEngine::set_tuning(const weftline_bridge::KeyTuning* tuning) noexcept {
  for (int key = 0; key < 128; ++key) {
    const double note = tuning != nullptr ? tuning->note[key] : key;
    key_sounds_[key] = std::isfinite(note);
    // A silent key keeps its pitch for the voices still holding it.
    if (key_sounds_[key]) key_note_[key] = note;
  }
  ++inputs_generation_;
}

void PolyEngine::set_param(uint32_t index, float value) noexcept {
  // The shell clamps every value to its row; a non-finite one can only come from a broken
  // caller and would poison the mix, so the previous setting stays.
  if (!std::isfinite(value)) return;
  ++inputs_generation_;
  // Hosts that send every value again each block do not keep the engine awake.
  if (index < last_values_.size() && value != last_values_[index]) {
    last_values_[index] = value;
    wake();
  }
  const bool shapes_tail = index == row::SUSTAIN || index == row::LONG ||
                           (index >= fx_row::FIRST && index <= fx_row::LAST);
  set_row(index, value);
  if (shapes_tail) update_tail();
}

void PolyEngine::set_row(uint32_t index, float value) noexcept {
  if (apply_panel(panel_, index, value)) return;
  if (chain_.set_param(index, value)) return;
  switch (index) {
    case row::SYNC: repeat_sync_ = toggle_on(value); break;
    case row::GAIN: gain_ = value; break;
    case row::WIDTH: stack_.width = static_cast<uint8_t>(choice_entry(index, value) + 1); break;
    case row::MODE: stack_.solo = toggle_on(value); break;
    case row::LEGATO: stack_.legato = toggle_on(value); break;
    case row::DETUNE: stack_.detune = value; break;
    case row::SPREAD: stack_.spread = value; break;
    case row::PHASE: stack_.phase = value; break;
    case row::DIST:
      stack_.distribution = static_cast<Distribution>(choice_entry(index, value));
      break;
    default:
      if (is_mod_row(index)) matrix_.slots[mod_slot(index)].set(mod_field(index), value);
      break;  // "Fix" and unknown rows change nothing
  }
}

void PolyEngine::note(const weftline_bridge::NoteEvent& event) noexcept {
  using namespace weftline_bridge;
  gate_frames_ = 2;
  ++inputs_generation_;
  wake();
  if (const auto* on = std::get_if<NoteOn>(&event)) {
    if (on->key < 128 && key_sounds_[on->key]) note_on(*on);
  } else if (const auto* off = std::get_if<NoteOff>(&event)) {
    if (off->key < 128) note_off(*off);
  } else if (const auto* bend = std::get_if<PitchBend>(&event)) {
    const float b = std::isnan(bend->bend) ? 0.0f : std::clamp(bend->bend, -1.0f, 1.0f);
    bend_ = 2.0 * b;
  } else if (const auto* m = std::get_if<Midi>(&event)) {
    midi(m->status, m->data1 & 0x7F, m->data2 & 0x7F);
  }
}

void PolyEngine::note_on(const weftline_bridge::NoteOn& on) noexcept {
  free_silent();
  alloc_.clear_sustained(on.key);
  const float velocity = on.velocity;
  const double v = std::isnan(velocity) ? 0.0 : std::clamp(static_cast<double>(velocity), 0.0, 1.0);
  const Members m =
      alloc_.note_on(table_, stack_, on.key, v, notes_.same_note(on.channel, on.note_id));
  notes_.start(m, on.note_id, on.channel, on.key);
  apply_start_phases();
}

void PolyEngine::note_off(const weftline_bridge::NoteOff& off) noexcept {
  // The voices of the note the host names by id, else of its channel; the allocation then picks
  // the key's among them.
  NoteControl::VoiceMask voices = notes_.matching({off.note_id, off.channel, -1});
  if (off.note_id >= 0 && voices == 0) voices = notes_.matching({-1, off.channel, -1});
  alloc_.note_off(table_, off.key, voices);
}

void PolyEngine::free_silent() noexcept {
  alloc_.free_silent(table_);
  notes_.retire_silent(alloc_, table_);
}

void PolyEngine::expression(const weftline_bridge::NoteExpression& e) noexcept {
  if (!std::isfinite(e.value)) return;
  const NoteControl::VoiceMask voices = notes_.matching(e.to);
  if (voices == 0) return;
  ++inputs_generation_;
  if (e.kind == weftline_bridge::Expression::Pressure) {
    // A note's pressure is its voices' own aftertouch, as polyphonic pressure is.
    const double p = std::clamp(e.value, 0.0, 1.0);
    for (int v = 0; v < VOICES; ++v) {
      if ((voices >> v) & 1u) table_.poly_pressure[v] = p;
    }
  } else {
    notes_.express(voices, e.kind, e.value);
  }
  update_block_sources();
}

void PolyEngine::param_mod(const weftline_bridge::ParamMod& m) noexcept {
  const int index = voice_mod_index(m.row);
  if (index < 0 || !std::isfinite(m.amount)) return;
  ++inputs_generation_;
  if (m.to.everywhere()) {
    notes_.modulate_all(index, m.amount);
  } else {
    notes_.modulate(notes_.matching(m.to), index, m.amount);
  }
}

void PolyEngine::apply_start_phases() noexcept {
  for (int v = 0; v < VOICES; ++v) {
    if (table_.start_phase[v]) {
      banks_[v / LANES].set_phases(v % LANES, *table_.start_phase[v]);
      table_.start_phase[v].reset();
    }
  }
}

void PolyEngine::midi(uint8_t status, uint8_t data1, uint8_t data2) noexcept {
  switch (status & 0xF0) {
    case 0xA0:
      for (int v = 0; v < VOICES; ++v) {
        if (alloc_.state(v) == VoiceState::Held && alloc_.key(v) == data1) {
          table_.poly_pressure[v] = data2 / 127.0;
        }
      }
      break;
    case 0xB0:
      if (data1 == 1) mod_wheel_ = data2 / 127.0;
      if (data1 == 64) alloc_.set_pedal(table_, data2 >= 64);
      break;
    case 0xD0: channel_pressure_ = data1 / 127.0; break;
    default: break;
  }
}

void PolyEngine::update_block_sources() noexcept {
  for (int v = 0; v < VOICES; ++v) {
    const double k = alloc_.key(v);
    const double p = alloc_.position(v);
    const double base = key_note_[alloc_.key(v) & 0x7F] - 36.0;  // semitones above C2
    pitch_[v] = (base + bend_) / 12.0 + stack_.detune * p / 1200.0;
    SourceValues& s = table_.sources[v];
    s[source::KEY] = (k - 60.0) / 12.0;
    // A note's Expression is its voices' own mod wheel, above the shared one.
    const VoiceExpression& e = notes_.expression(v);
    s[source::MOD_WHEEL] = e.expressive ? std::fmax(mod_wheel_, e.expression) : mod_wheel_;
    s[source::AFTERTOUCH] = std::fmax(channel_pressure_, table_.poly_pressure[v]);
    s[source::SPREAD] = stack_.spread * p;
    s[source::STACK_POS] = p;
    s[source::PITCH_BEND] = bend_ / 2.0;
    s[source::CONSTANT] = 1.0;
  }
}

// audio thread
void PolyEngine::process(weftline_bridge::Channels channels) noexcept {
  panel_.synced_repeat_hz = repeat_sync_ ? synced_hz(panel_.repeat_speed, tempo_) : 0.0;
  update_block_sources();
  chain_.update();

  const size_t n = channels.empty() ? 0 : channels[0].size();
  for (size_t done = 0; done < n;) {
    const int m = static_cast<int>(std::min<size_t>(CHUNK, n - done));
    double left[CHUNK] = {}, right[CHUNK] = {}, mono[CHUNK] = {};
    float out_left[CHUNK], out_right[CHUNK], out_mono[CHUNK];
    render_chunk(left, right, mono, m);
    chain_.process(left, right, mono, gain_, out_left, out_right, out_mono, m);
    for (size_t c = 0; c < channels.size(); ++c) {
      const float* from = channels.size() == 1 ? out_mono : c == 0 ? out_left : c == 1 ? out_right : out_mono;
      const std::span<float> to = channels[c];
      const size_t count = to.size() > done ? std::min<size_t>(m, to.size() - done) : 0;
      std::copy_n(from, count, to.data() + done);
    }
    done += m;
  }

  free_silent();

  if (!quiet_after(channels)) {
    quiet_frames_ = 0;
    return;
  }
  quiet_frames_ += n;
  if (!silent_ && quiet_frames_ >= sleep_after_frames_) {
    // What is left of the effects' tails lies below the floor: cleared, they stay silent while
    // the engine sleeps and start afresh when it wakes.
    chain_.reset();
    silent_ = true;
  }
}

bool PolyEngine::quiet_after(weftline_bridge::Channels channels) const noexcept {
  if (channels.empty() || channels[0].empty() || gate_frames_ > 0 || alloc_.pedal()) return false;
  for (int v = 0; v < VOICES; ++v) {
    if (alloc_.state(v) == VoiceState::Held) return false;
  }
  for (int b = 0; b < BANKS; ++b) {
    if (!table_.voice[b * LANES].bank_idle()) return false;
  }
  for (const std::span<float> channel : channels) {
    for (const float x : channel) {
      if (!(std::fabs(x) < SILENCE_FLOOR)) return false;  // NaN is no silence either
    }
  }
  return true;
}

void PolyEngine::update_tail() noexcept {
  // A released voice falls silent when its envelope reaches the 1 % at which its lane stops.
  const double release_s =
      RcEnvelope::release_tau_s(panel_.sustain, panel_.long_times) * std::log(100.0);
  const double frames = std::ceil((release_s + chain_.tail_s(TAIL_FLOOR_DB)) * sample_rate_);
  tail_frames_ = frames < double(INT32_MAX) ? static_cast<uint32_t>(frames) : uint32_t{INT32_MAX};
}

void PolyEngine::render_chunk(double* left, double* right, double* mono, int frames) noexcept {
  for (int start = 0; start < frames;) {
    // A run of frames with a control tick at most at its first frame: the voices' gates and
    // ticks go first, then every awake bank renders the whole run, then the run is mixed.
    const bool tick = control_countdown_ == 0;
    if (tick) control_countdown_ = CONTROL_PERIOD;
    const int run = static_cast<int>(std::min<uint32_t>(control_countdown_, frames - start));
    control_countdown_ -= run;
    for (int i = 0; i < run; ++i) {
      // Gates and pulses change only at note events: the first frame after one transfers them,
      // the second clears the voices' retrigger levels, and later frames would change nothing.
      if (gate_frames_ > 0) {
        for (int v = 0; v < VOICES; ++v) {
          table_.voice[v].transfer_gate(table_.gate[v], table_.retrigger[v]);
        }
      }
      if (i == 0 && tick) control_tick();
      if (gate_frames_ > 0) {
        --gate_frames_;
        table_.retrigger.fill(false);
      }
    }
    render_run(left + start, right + start, mono + start, run);
    start += run;
  }
}

void PolyEngine::render_run(double* left, double* right, double* mono, int frames) noexcept {
  // An idle bank contributes silence. Its voices' ramps need not move either: every tick restarts
  // them from their previous targets, and a bank only wakes at a tick.
  std::array<PathBank*, BANKS> awake{};
  std::array<Lanes*, BANKS> out{};
  std::array<std::array<Lanes, CONTROL_PERIOD>, BANKS> samples;
  int count = 0;
  for (int b = 0; b < BANKS; ++b) {
    if (table_.voice[b * LANES].bank_idle()) continue;
    awake[count] = &banks_[b];
    out[count] = samples[count].data();
    ++count;
  }
  PathBank::render_banks(awake.data(), out.data(), count, frames);

  // The lanes to mix. An idle voice's lane plays exact zeros (its amp ramp has settled at 0),
  // which would add nothing to the sums, so it is left out, ramps and all: its next tick restarts
  // them from their targets, and idle voices tick. A lane is kept whenever a sample is not zero.
  struct MixLane {
    ZorbelVoice* voice;
    const Lanes* samples;
    double gain;
    int lane;
    ostrel_dsp::BlockRamp* volume;
  };
  std::array<MixLane, VOICES> mixed;
  int lanes = 0;
  bool scaled = false;  // some lane's note volume is not 1
  for (int k = 0; k < count; ++k) {
    const int first = static_cast<int>(awake[k] - banks_.data()) * LANES;
    LaneBits heard{};
    for (int i = 0; i < frames; ++i) heard |= std::bit_cast<LaneBits>(samples[k][i]);
    heard &= 0x7FFFFFFFu;  // -0 adds nothing either
    for (int lane = 0; lane < LANES; ++lane) {
      ZorbelVoice& voice = table_.voice[first + lane];
      if (voice.idle() && heard[lane] == 0) continue;
      ostrel_dsp::BlockRamp& volume = volume_ramp_[first + lane];
      scaled |= volume.step != 0.0 || volume.current != 1.0;
      mixed[lanes++] = {&voice, samples[k].data(), table_.out_gain[first + lane], lane, &volume};
    }
  }

  // Note volumes get a loop of their own, so that playing without them costs nothing.
  const auto mix = [&]<bool Scaled>() {
    for (int i = 0; i < frames; ++i) {
      double m = 0.0, l = 0.0, r = 0.0;
      for (int j = 0; j < lanes; ++j) {
        const MixLane& c = mixed[j];
        c.voice->advance_ramps();
        double x = static_cast<double>(c.samples[i][c.lane]) * c.gain;
        if constexpr (Scaled) x *= c.volume->advance();
        m += x;
        l += x * c.voice->left_gain();
        r += x * c.voice->right_gain();
      }
      mix_mono_ = m * 0.25;
      mix_left_ = l * 0.25;
      mix_right_ = r * 0.25;

      const double g = chain_.advance_trim();
      left[i] = mix_left_ * g;
      right[i] = mix_right_ * g;
      mono[i] = mix_mono_ * g;
    }
  };
  if (scaled) {
    mix.template operator()<true>();
  } else {
    mix.template operator()<false>();
  }
}

double PolyEngine::chorus_lfo(int v) const noexcept {
  const double phi = banks_[v / LANES].chorus_phase(v % LANES);
  return 1.0 - 2.0 * std::fabs((phi - 2147483648.0) / 2147483648.0);
}

// ---- the steps of a control tick, in the order control_tick takes them ----

// Shared modulation: the matrix's shared destinations from the global sources, smoothed.
[[gnu::always_inline]] inline const DestValues& PolyEngine::tick_shared_modulation() noexcept {
  SourceValues shared{};
  shared[source::LFO] = lfo_.output;
  shared[source::MOD_WHEEL] = mod_wheel_;
  shared[source::PITCH_BEND] = bend_ / 2.0;
  shared[source::CONSTANT] = 1.0;
  return shared_smoothers_.tick(matrix_.evaluate_shared(shared));
}

// The repeat clock, its speed moved by the matrix; a repeat draws every voice's S&H anew.
[[gnu::always_inline]] inline void PolyEngine::tick_repeat_clock(double rate_mod) noexcept {
  bool any_rise = false;
  bool any_gate = false;
  for (const ZorbelVoice& v : table_.voice) {
    any_rise |= v.gate_rise();
    any_gate |= v.gate();
  }

  RepeatSettings repeat{panel_.repeat_speed, panel_.synced_repeat_hz};
  if (rate_mod != 0.0) {
    repeat.speed += rate_mod;
    if (repeat.synced_hz > 0.0) {
      repeat.synced_hz = synced_hz(std::clamp(repeat.speed, 0.0, 1.0), tempo_);
    }
  }
  repeat_.tick(any_rise, any_gate, repeat);

  if (panel_.repeat_on && repeat_.repeat_fired) {
    for (int v = 0; v < VOICES; ++v) table_.sources[v][source::SAMPLE_HOLD] = alloc_.draw_sample_hold(v);
    ++inputs_generation_;
  }
}

// Every voice's tick but those at rest. A silent voice (idle, or in a sleeping bank) with the
// same inputs as at the last tick: when its last tick left it and its lane exactly as they
// were, so would this one. An ungated voice does not follow the repeat clock. The LFO moves
// every tick, so voices that read it never rest; nor do idle voices in awake banks that read
// their chorus wave, which moves with the bank (it stands still in a sleeping one).
[[gnu::always_inline]] inline void PolyEngine::tick_voices(const VoiceContext& ctx,
                                                           VoiceFlags& skipped,
                                                           VoiceFlags& unchanged) noexcept {
  const bool shapes = matrix_.shapes_envelope();
  const bool steady = rest_allowed_ && inputs_generation_ == tick_generation_ && !reads_lfo();
  tick_generation_ = inputs_generation_;
  const bool reads_chorus = matrix_.reads(source::CHORUS_LFO);

  for (int v = 0; v < VOICES; ++v) {
    const ZorbelVoice& voice = table_.voice[v];
    const bool quiet = steady && (voice.bank_idle() || (voice.idle() && !reads_chorus)) &&
                       !voice.gate() && !voice.gate_rise();
    if (quiet && at_rest_[v]) {
      last_sources_[v][source::LFO] = ctx.lfo;
      last_sources_[v][source::CHORUS_LFO] = chorus_lfo(v);
      skipped[v] = true;
      continue;
    }
    unchanged[v] = tick_voice(v, ctx, shapes, quiet);
  }
}

// One voice's tick: the matrix (first from the last tick's envelope when it reshapes the
// envelope), the voice, the matrix again from the voice's new state, the smoothers, and the
// input of its lane. True when the voice is quiet and the tick left it and its smoothers as
// they were, byte for byte.
[[gnu::always_inline]] inline bool PolyEngine::tick_voice(int v, const VoiceContext& ctx,
                                                          bool shapes, bool quiet) noexcept {
  ZorbelVoice& voice = table_.voice[v];
  std::array<unsigned char, sizeof(ZorbelVoice)> voice_before;
  std::array<unsigned char, sizeof(Smoothers)> smoothers_before;
  if (quiet) {
    std::memcpy(voice_before.data(), &voice, sizeof(ZorbelVoice));
    std::memcpy(smoothers_before.data(), &smoothers_[v], sizeof(Smoothers));
  }
  const double voice_index = v / static_cast<double>(VOICES - 1);
  const double chorus = chorus_lfo(v);

  DestValues pre;
  if (shapes) {
    SourceValues s = table_.sources[v];
    s[source::ENV] = last_sources_[v][source::ENV];
    s[source::GATE] = last_sources_[v][source::GATE];
    s[source::DELAY] = last_sources_[v][source::DELAY];
    s[source::LFO] = ctx.lfo;
    s[source::VOICE_INDEX] = voice_index;
    s[source::CHORUS_LFO] = chorus;
    pre = matrix_.evaluate(s, voice.in_scope());
  }
  // A voice with modulation of its own hears the panel with it added.
  const PanelParams* panel = &panel_;
  if (notes_.modulated(v)) {
    voice_panel_ = panel_;
    notes_.modulated_panel(v, voice_panel_);
    panel = &voice_panel_;
  }
  voice.tick(ctx, *panel, shapes ? &pre : nullptr, pitch_[v]);

  SourceValues& s = last_sources_[v];
  s = table_.sources[v];
  s[source::ENV] = voice.envelope_level();
  s[source::LFO] = ctx.lfo;
  s[source::GATE] = voice.gate_out() ? 1.0 : 0.0;
  s[source::VOICE_INDEX] = voice_index;
  s[source::DELAY] = voice.delay_ramp();
  s[source::CHORUS_LFO] = chorus;
  DestValues targets = matrix_.evaluate(s, voice.in_scope());

  const bool snapped = table_.snap[v];
  const VoiceExpression& e = notes_.expression(v);
  if (e.moved || e.loud || volume_[v] != 1.0 || volume_ramp_[v].step != 0.0) {
    add_expressions(v, targets, snapped);
  }
  if (snapped) {
    table_.snap[v] = false;
    smoothers_[v].snap(targets);
  } else {
    smoothers_[v].tick(targets);
  }
  lane_inputs_[v] = voice.apply(ctx, smoothers_[v].out, snapped, *panel);
  return quiet && std::memcmp(voice_before.data(), &voice, sizeof(ZorbelVoice)) == 0 &&
         std::memcmp(smoothers_before.data(), &smoothers_[v], sizeof(Smoothers)) == 0;
}

// A note's expressions on top of the matrix's targets, so the smoothers carry their moves as they
// carry the matrix's: tuning to Pitch, pan to Pan, brightness to Low Pass. Its volume is smoothed
// here and ramped across the run by the mixer; back at 1 it stays exactly 1.
[[gnu::always_inline]] inline void PolyEngine::add_expressions(int v, DestValues& targets,
                                                               bool snapped) noexcept {
  const VoiceExpression& e = notes_.expression(v);
  if (e.moved) {
    targets[dest::PITCH] += e.tuning_st;
    targets[dest::PAN] += e.pan;
    targets[dest::LOW_PASS] += e.brightness_oct;
  }
  const double goal = e.loud ? e.volume : 1.0;
  double& volume = volume_[v];
  ostrel_dsp::BlockRamp& ramp = volume_ramp_[v];
  if (snapped) {
    volume = goal;
    ramp.jump(goal);
    return;
  }
  volume += smoothers_[v].slow * (goal - volume);
  // Within 1e-6 of its goal (-120 dB of a step) the volume is there.
  if (std::fabs(goal - volume) < 1e-6) volume = goal;
  ramp.set_target(volume);
}

// The lanes take their voices' inputs: awake banks in full, sleeping ones keep only the input
// until their next tick. A voice at rest is one whose lane call changed nothing either.
[[gnu::always_inline]] inline void PolyEngine::control_lanes(const VoiceFlags& skipped,
                                                             const VoiceFlags& unchanged) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    PathBank& bank = banks_[v / LANES];
    // A skipped voice's lane already holds this input, unless its bank wakes now: a sleeping
    // bank only kept the input, and its ramps stopped wherever they were when it fell asleep.
    // Left alone they would walk on past their targets (the filter gains through zero).
    if (skipped[v] && !table_.voice[v].bank_woke()) continue;
    if (!table_.voice[v].bank_idle()) {
      at_rest_[v] = bank.control(v % LANES, lane_inputs_[v]) && unchanged[v];
    } else {
      at_rest_[v] = bank.control_idle(v % LANES, lane_inputs_[v]) && unchanged[v];
    }
  }
}

void PolyEngine::control_tick() noexcept {
  ++control_ticks_;
  const DestValues& shared_mod = tick_shared_modulation();
  tick_repeat_clock(shared_mod[dest::REPEAT_RATE]);
  const double lfo = lfo_.tick(panel_.vibrato_speed + shared_mod[dest::VIBRATO_SPEED]);
  const VoiceContext ctx{lfo, repeat_.repeat_gate, repeat_.repeat_fired};
  VoiceFlags skipped{}, unchanged{};
  tick_voices(ctx, skipped, unchanged);
  track_bank_idle();
  control_lanes(skipped, unchanged);
  align_chorus_phases();
}

bool PolyEngine::reads_lfo() const noexcept {
  return panel_.vibrato || panel_.delay_vibrato || panel_.cutoff_vibrato ||
         matrix_.reads(source::LFO);
}

void PolyEngine::track_bank_idle() noexcept {
  for (int b = 0; b < BANKS; ++b) {
    ZorbelVoice* voice = &table_.voice[b * LANES];
    bool all_idle = true;
    for (int lane = 0; lane < LANES; ++lane) all_idle &= voice[lane].idle();
    for (int lane = 0; lane < LANES; ++lane) voice[lane].set_bank_idle(all_idle);
  }
}

// Chorus waves of banks that wake up join the phase of the banks already running, so all
// chorus-wave voices move together.
void PolyEngine::align_chorus_phases() noexcept {
  int source = -1;
  int first_woke = -1;
  for (int v = 0; v < VOICES; ++v) {
    const ZorbelVoice& voice = table_.voice[v];
    if (voice.bank_woke()) {
      if (first_woke < 0) first_woke = v;
    } else if (!voice.bank_idle() && source < 0) {
      source = v;
    }
  }
  if (first_woke < 0) return;
  if (source < 0) source = first_woke;
  const uint32_t phase = banks_[source / LANES].chorus_phase(source % LANES);
  for (int b = 0; b < BANKS; ++b) {
    if (!table_.voice[b * LANES].bank_woke()) continue;
    for (int lane = 0; lane < LANES; ++lane) banks_[b].set_chorus_phase(lane, phase);
  }
}

void PolyEngine::meters(weftline_bridge::MeterSink& sink) noexcept {
  const auto [left, right] = chain_.take_peak();
  sink.report(0, left, right);
  const float level = static_cast<float>(chain_.level());
  sink.report(1, level, level);
}

}  // namespace zorbel_engine
