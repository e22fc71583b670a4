// Stack allocation, stealing, solo key following and the sustain pedal.
#include "zorbel_engine/allocation.hpp"

#include <cmath>

namespace zorbel_engine {

// Turns key and pedal events into per-voice gates, retriggers and modulation sources in the
// VoiceTable. Voices started together share a stack id. A voice goes from Free to Held, then
// Released or Stolen, and returns to Free once free_silent finds its bank idle; a Stolen voice can
// also be taken straight back to Held. A poly note_on first makes room, then starts a stack, while
// solo notes reuse the stack named by solo_stack_. Ids start at 1, so the 0 set here matches no
// started stack.
void Allocation::reset() noexcept {
  solo_stack_.reset();
  stack_.fill(0);
  position_.fill(0.0);
  steal_order_.fill(0);
  sustain_set_ = {};
  for (int i = 0; i < VOICES; ++i) {
    voice_rng_[i].state = 0x6fecc3ec50dd6918ull + static_cast<uint64_t>(i) * 0x9e3779b97f4a7c15ull;
  }
  stack_counter_ = 0;
  steal_counter_ = 0;
  held_ = ostrel_dsp::HeldKeys{};
  stack_rng_ = {XorShift64Star{0x5deece66d1ce4e5bull}, XorShift64Star{0x2545f4914f6cdd1dull}};
  note_rng_.state = 0x9e3779b97f4a7c15ull;
  state_.fill(VoiceState::Free);
  key_.fill(0);
  pedal_ = false;
}

// Matches by id alone, whatever the state, since stealing, releasing and freeing leave stack_ as
// it was.
Members Allocation::members(uint64_t stack) const noexcept {
  Members m;
  for (int v = 0; v < VOICES && m.count < MAX_WIDTH; ++v) {
    if (stack_[v] == stack) m.voice[m.count++] = static_cast<uint8_t>(v);
  }
  return m;
}

// Stolen voices are not counted, so a fading voice takes no place under MAX_SOUNDING.
int Allocation::sounding() const noexcept {
  int n = 0;
  for (VoiceState s : state_) n += (s == VoiceState::Held || s == VoiceState::Released);
  return n;
}

// Ids only grow between resets, so the smallest id in this state belongs to the stack started
// first.
std::optional<uint64_t> Allocation::oldest(VoiceState s) const noexcept {
  std::optional<uint64_t> best;
  for (int v = 0; v < VOICES; ++v) {
    if (state_[v] == s && (!best || stack_[v] < *best)) best = stack_[v];
  }
  return best;
}

// Callers raise steal_counter_ first, so all voices of one theft share an order number and later
// thefts rank higher.
void Allocation::steal_stack(VoiceTable& t, uint64_t id) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    if (stack_[v] != id) continue;
    if (state_[v] != VoiceState::Held && state_[v] != VoiceState::Released) continue;
    state_[v] = VoiceState::Stolen;
    steal_order_[v] = steal_counter_;
    t.gate[v] = false;
    t.retrigger[v] = false;
    t.voice[v].start_fade();
  }
}

// Released stacks go before held ones. Each theft lowers sounding() by at least one voice, so the
// loop ends.
void Allocation::make_room(VoiceTable& t, int width) noexcept {
  while (sounding() + width > MAX_SOUNDING) {
    std::optional<uint64_t> victim = oldest(VoiceState::Released);
    if (!victim) victim = oldest(VoiceState::Held);
    if (!victim) return;
    steal_counter_ += 1;
    steal_stack(t, *victim);
    // The solo stack can be the victim; forgetting its id makes the next solo note start a new
    // stack.
    if (solo_stack_ == victim) solo_stack_.reset();
  }
}

uint64_t Allocation::start_stack(VoiceTable& t, const StackSettings& s, uint8_t key,
                                 double velocity) noexcept {
  const int width = s.width < 1 ? 1 : s.width > MAX_WIDTH ? MAX_WIDTH : s.width;

  // Free voices in index order when there are enough; otherwise the longest-stolen voices first.
  Members chosen;
  int free_count = 0;
  for (VoiceState st : state_) free_count += (st == VoiceState::Free);
  std::array<bool, VOICES> taken{};
  if (free_count < width) {
    while (chosen.count < width) {
      int best = -1;
      for (int v = 0; v < VOICES; ++v) {
        if (state_[v] == VoiceState::Stolen && !taken[v] &&
            (best < 0 || steal_order_[v] < steal_order_[best])) {
          best = v;
        }
      }
      if (best < 0) break;
      taken[best] = true;
      chosen.voice[chosen.count++] = static_cast<uint8_t>(best);
    }
  }
  for (int v = 0; v < VOICES && chosen.count < width; ++v) {
    if (state_[v] == VoiceState::Free) chosen.voice[chosen.count++] = static_cast<uint8_t>(v);
  }

  // The voices chosen may be fewer than width when too few are Stolen or Free.
  stack_counter_ += 1;
  const uint64_t id = stack_counter_;
  for (int i = 0; i < chosen.count; ++i) {
    const int o = chosen.voice[i];
    const VoiceState prev = state_[o];
    // Both draws happen for every voice, used or not, so the random sequences do not depend on the
    // settings.
    const double u = stack_rng_[0].unipolar();
    const double b = stack_rng_[1].bipolar();

    double e = 0.0;
    if (width > 1) {
      // Spreads the voices evenly over -1..1: width 3 gives -1, 0, 1. The width test above avoids
      // dividing by zero.
      const double lin = 2.0 * i / (width - 1) - 1.0;
      switch (s.distribution) {
        case Distribution::Lin: e = lin; break;
        // The square root pushes voices outwards: 0.25 becomes 0.5, with the sign kept.
        case Distribution::Geo: e = std::copysign(std::sqrt(std::fabs(lin)), lin); break;
        case Distribution::Rnd: e = b; break;
      }
    }

    ZorbelVoice& voice = t.voice[o];
    if (prev == VoiceState::Stolen && voice.fading()) voice.resume_from_fade();
    if (prev == VoiceState::Free && width >= 2) {
      const double p = std::fmin(1.0, std::fmax(0.0, u * s.phase)) * 4294967296.0;
      // The cap keeps the cast within 32 bits: a product of 1 would give 2^32, which does not fit.
      t.start_phase[o] = p >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(p);
    }
    voice.set_glide_scale(width < 2 ? 1.0 : 0.15);
    redraw(t, o, velocity);
    t.snap[o] = prev == VoiceState::Free;
    state_[o] = VoiceState::Held;
    key_[o] = key;
    stack_[o] = id;
    position_[o] = e;
    // Keeps the summed power of uncorrelated voices constant: four voices get 0.5 each.
    t.out_gain[o] = 1.0 / std::sqrt(static_cast<double>(width));
    t.gate[o] = true;
    // A voice stolen and restarted between two gate transfers shows no gate edge, so the retrigger
    // marks the new note.
    t.retrigger[o] = prev == VoiceState::Stolen;
  }
  return id;
}

void Allocation::redraw(VoiceTable& t, int v, double velocity) noexcept {
  t.sources[v][source::VELOCITY] = velocity;
  t.sources[v][source::NOTE_RANDOM] = note_rng_.unipolar();
  t.sources[v][source::SAMPLE_HOLD] = voice_rng_[v].unipolar();
  t.poly_pressure[v] = 0.0;
}

Members Allocation::note_on(VoiceTable& t, const StackSettings& s, uint8_t key, double velocity,
                            VoiceMask same_note) noexcept {
  if (s.solo) return note_on_solo(t, s, key, velocity);
  for (int v = 0; v < VOICES; ++v) {
    // A poly key lifted under the pedal leaves its voices Held, so striking it again lands here
    // too.
    if (state_[v] != VoiceState::Held || key_[v] != key || in_solo_stack(v)) continue;
    if (((same_note >> v) & 1u) == 0) continue;
    // The key is still sounding: retrigger its stack instead of starting another one.
    const Members m = members(stack_[v]);
    for (int i = 0; i < m.count; ++i) {
      const int o = m.voice[i];
      t.retrigger[o] = true;
      redraw(t, o, velocity);
    }
    return m;
  }
  make_room(t, s.width);
  return members(start_stack(t, s, key, velocity));
}

Members Allocation::note_on_solo(VoiceTable& t, const StackSettings& s, uint8_t key,
                                 double velocity) noexcept {
  const bool other_held = held_.down(key);
  if (!solo_stack_) {
    make_room(t, s.width);
    solo_stack_ = start_stack(t, s, key, velocity);
    return members(*solo_stack_);
  }
  const Members m = members(*solo_stack_);
  bool any_stolen = false;
  for (int i = 0; i < m.count; ++i) any_stolen |= state_[m.voice[i]] == VoiceState::Stolen;
  // A changed width waits while another key is held: a stack of 4 stays 4 until a key starts a
  // fresh phrase. A stolen member forces a restart at once.
  if (any_stolen || (m.count != s.width && !other_held)) {
    steal_counter_ += 1;
    steal_stack(t, *solo_stack_);
    solo_stack_.reset();
    make_room(t, s.width);
    solo_stack_ = start_stack(t, s, key, velocity);
    return members(*solo_stack_);
  }
  for (int i = 0; i < m.count; ++i) {
    const int o = m.voice[i];
    if (other_held) {
      t.retrigger[o] = !s.legato;
    } else {
      // Still Held with no other key down means the pedal kept it, so the note is struck again
      // even in legato.
      t.retrigger[o] = state_[o] == VoiceState::Held;
      // If release and new key fall between two gate transfers, the voice sees no rising gate, so
      // the rise is latched directly.
      if (state_[o] == VoiceState::Released) t.voice[o].latch_gate_rise();
    }
    key_[o] = key;
    state_[o] = VoiceState::Held;
    t.gate[o] = true;
    redraw(t, o, velocity);
  }
  return m;
}

void Allocation::release(VoiceTable& t, int v) noexcept {
  state_[v] = VoiceState::Released;
  t.gate[v] = false;
}

void Allocation::note_off(VoiceTable& t, uint8_t key, VoiceMask same_note) noexcept {
  if (pedal_) {
    // One bit per key in two words: key 70 sets bit 6 of word 1. Poly voices stay Held until
    // set_pedal releases them.
    sustain_set_[key >> 6] |= 1ull << (key & 63);
    held_.up(key);
    if (!solo_stack_) return;
  } else {
    for (int v = 0; v < VOICES; ++v) {
      if (state_[v] == VoiceState::Held && key_[v] == key && !in_solo_stack(v) &&
          ((same_note >> v) & 1u) != 0) {
        release(t, v);
      }
    }
    held_.up(key);
    if (!solo_stack_) return;
  }
  // The solo stack follows the newest key still held, without a retrigger.
  for (int v = 0; v < VOICES; ++v) {
    if (!in_solo_stack(v) || state_[v] != VoiceState::Held) continue;
    // Needs held_.up(key) to have run, or the lifted key could still be the current one.
    key_[v] = held_.current();
    if (held_.empty() && !pedal_) release(t, v);
  }
}

void Allocation::set_pedal(VoiceTable& t, bool down) noexcept {
  if (down) {
    pedal_ = true;
    return;
  }
  pedal_ = false;
  const std::array<uint64_t, 2> s = sustain_set_;
  sustain_set_ = {};
  // The solo stack depends on the keys still down, not on the sustain set, because its key_
  // changes as it follows them.
  const bool release_solo = solo_stack_ && held_.empty();
  for (int v = 0; v < VOICES; ++v) {
    if (state_[v] != VoiceState::Held) continue;
    if (in_solo_stack(v) ? release_solo : sustained(key_[v], s)) release(t, v);
  }
}

void Allocation::free_silent(const VoiceTable& t) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    // Waits for the whole bank to be idle, so a silent voice stays taken while a neighbour in its
    // bank sounds.
    if ((state_[v] == VoiceState::Released || state_[v] == VoiceState::Stolen) &&
        t.voice[v].bank_idle() && !t.voice[v].fading()) {
      state_[v] = VoiceState::Free;
    }
  }
}

}  // namespace zorbel_engine
