// Per-note control of the voices: note tags, expressions, per-voice modulation and note ends.
#include "zorbel_engine/note_control.hpp"

#include <algorithm>
#include <cmath>

namespace zorbel_engine {

using weftline_bridge::Expression;
using weftline_bridge::NoteAddress;

void NoteControl::reset() noexcept {
  tag_ = {};
  serial_ = 0;
  expr_ = {};
  loud_mask_ = 0;
  own_mask_ = {};
  global_ = {};
  global_mask_ = 0;
  end_first_ = end_count_ = 0;
}

NoteControl::VoiceMask NoteControl::matching(const NoteAddress& to) const noexcept {
  VoiceMask m = 0;
  for (int v = 0; v < VOICES; ++v) {
    const Tag& t = tag_[v];
    if (t.serial == 0) continue;
    const bool match = to.note_id >= 0 ? t.note_id == to.note_id
                                       : (to.channel < 0 || to.channel == t.channel) &&
                                             (to.key < 0 || to.key == t.key);
    if (match) m |= VoiceMask{1} << v;
  }
  return m;
}

NoteControl::VoiceMask NoteControl::same_note(int16_t channel, int32_t note_id) const noexcept {
  VoiceMask m = 0;
  for (int v = 0; v < VOICES; ++v) {
    const Tag& t = tag_[v];
    const bool same = t.serial == 0 || (t.channel == channel &&
                                        (note_id < 0 || t.note_id < 0 || t.note_id == note_id));
    if (same) m |= VoiceMask{1} << v;
  }
  return m;
}

void NoteControl::start(const Members& m, int32_t note_id, int16_t channel, int16_t key) noexcept {
  for (int i = 0; i < m.count; ++i) retire(m.voice[i]);
  serial_ += 1;
  for (int i = 0; i < m.count; ++i) tag_[m.voice[i]] = {serial_, note_id, channel, key};
}

void NoteControl::retire_silent(const Allocation& alloc, const VoiceTable& t) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    if (tag_[v].serial == 0) continue;
    const VoiceState s = alloc.state(v);
    // A released or stolen voice is done once it has fallen idle, although its lane may play on
    // near silence until its whole bank falls idle.
    if (s == VoiceState::Free ||
        (s != VoiceState::Held && t.voice[v].idle() && !t.voice[v].fading())) {
      retire(v);
    }
  }
}

void NoteControl::retire_all() noexcept {
  for (int v = 0; v < VOICES; ++v) retire(v);
}

// The voice lets go of its note, which ends with its last voice; its control starts afresh.
void NoteControl::retire(int v) noexcept {
  const Tag t = tag_[v];
  expr_[v] = {};
  loud_mask_ &= ~(VoiceMask{1} << v);
  own_mask_[v] = 0;
  if (t.serial == 0) return;
  tag_[v] = {};
  for (const Tag& other : tag_) {
    if (other.serial == t.serial) return;
  }
  if (end_count_ == MAX_PENDING_ENDS) {
    // Nobody collected the ends for a long while: the oldest make room.
    end_first_ = (end_first_ + 1) % MAX_PENDING_ENDS;
    --end_count_;
  }
  ends_[(end_first_ + end_count_) % MAX_PENDING_ENDS] = {t.note_id, t.channel, t.key};
  ++end_count_;
}

void NoteControl::express(VoiceMask voices, Expression kind, double value) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    if (((voices >> v) & 1u) == 0) continue;
    VoiceExpression& e = expr_[v];
    switch (kind) {
      case Expression::Tuning:
        e.tuning_st = std::clamp(value, -MAX_TUNING_ST, MAX_TUNING_ST);
        e.moved = true;
        break;
      case Expression::Pan:
        e.pan = 2.0 * std::clamp(value, 0.0, 1.0) - 1.0;
        e.moved = true;
        break;
      case Expression::Brightness:
        e.brightness_oct = (2.0 * std::clamp(value, 0.0, 1.0) - 1.0) * BRIGHTNESS_OCTAVES;
        e.moved = true;
        break;
      case Expression::Volume:
        e.volume = std::clamp(value, 0.0, MAX_VOLUME);
        e.loud = true;
        loud_mask_ |= VoiceMask{1} << v;
        break;
      case Expression::Expression:
        e.expression = std::clamp(value, 0.0, 1.0);
        e.expressive = true;
        break;
      default: break;  // Pressure is the voice's aftertouch, kept by the engine; Vibrato unused
    }
  }
}

void NoteControl::modulate_all(int index, double amount) noexcept {
  global_[index] = amount;
  // At 0 a global amount is gone: the voices play the panel itself again.
  if (amount != 0.0) {
    global_mask_ |= uint16_t(1u << index);
  } else {
    global_mask_ &= uint16_t(~(1u << index));
  }
}

void NoteControl::modulate(VoiceMask voices, int index, double amount) noexcept {
  for (int v = 0; v < VOICES; ++v) {
    if (((voices >> v) & 1u) == 0) continue;
    own_[v][index] = amount;
    own_mask_[v] |= uint16_t(1u << index);
  }
}

void NoteControl::modulated_panel(int v, PanelParams& panel) const noexcept {
  const uint16_t rows = own_mask_[v] | global_mask_;
  for (int i = 0; i < VOICE_MOD_COUNT; ++i) {
    if (((rows >> i) & 1u) == 0) continue;
    // A voice's own amount already holds the global one.
    const double amount = ((own_mask_[v] >> i) & 1u) ? own_[v][i] : global_[i];
    double& field = voice_mod_field(panel, i);
    field = std::clamp(field + amount, static_cast<double>(VOICE_MOD_ROWS[i].min),
                       static_cast<double>(VOICE_MOD_ROWS[i].max));
  }
}

uint32_t NoteControl::take_ends(std::span<weftline_bridge::NoteEnd> out) noexcept {
  const uint32_t n = std::min<uint32_t>(end_count_, static_cast<uint32_t>(out.size()));
  for (uint32_t i = 0; i < n; ++i) out[i] = ends_[(end_first_ + i) % MAX_PENDING_ENDS];
  end_first_ = (end_first_ + n) % MAX_PENDING_ENDS;
  end_count_ -= n;
  return n;
}

}  // namespace zorbel_engine
