// MIDI 1 in the MPE dialect to note events and per-note expressions.
#include "weftline_bridge/mpe.hpp"

#include <algorithm>

namespace weftline_bridge {
namespace {

constexpr uint8_t CC_DATA_MSB = 6;
constexpr uint8_t CC_DATA_LSB = 38;
constexpr uint8_t CC_TIMBRE = 74;
constexpr uint8_t CC_RPN_LSB = 100;
constexpr uint8_t CC_RPN_MSB = 101;
constexpr uint8_t RPN_BEND_RANGE = 0;
constexpr uint8_t RPN_MPE_CONFIGURATION = 6;
// Fifteen member channels fill a zone; with two zones their managers leave fourteen.
constexpr uint8_t ALL_MEMBERS = 15;

}  // namespace

void MpeInput::reset() noexcept {
  state_ = {};
  lower_ = upper_ = 0;
}

MpeInput::Role MpeInput::role(uint8_t channel) const noexcept {
  channel &= 15;
  if (lower_ > 0) {
    if (channel == LOWER_MANAGER) return Role::LowerManager;
    if (channel <= lower_) return Role::Member;
  }
  if (upper_ > 0) {
    if (channel == UPPER_MANAGER) return Role::UpperManager;
    if (channel >= UPPER_MANAGER - upper_) return Role::Member;
  }
  return Role::Plain;
}

// audio thread
void MpeOutput::play(Engine& engine) const noexcept {
  for (int i = 0; i < count; ++i) {
    if (const auto* note = std::get_if<NoteEvent>(&item[i])) {
      engine.note(*note);
    } else {
      engine.expression(std::get<NoteExpression>(item[i]));
    }
  }
}

MpeOutput MpeInput::feed(uint8_t status, uint8_t data1, uint8_t data2) noexcept {
  MpeOutput out;
  const auto event = from_midi(status, data1, data2);
  if (!event) return out;
  const uint8_t channel = status & 0x0F;
  const uint8_t kind = status & 0xF0;
  const Role r = role(channel);
  const NoteAddress on_channel{NO_NOTE_ID, channel, -1};

  if (kind == 0xB0) {
    control(channel, data1 & 0x7F, data2 & 0x7F, out);
    if (out.count > 0) return out;
  }
  if (r != Role::Member) {
    out.push(*event);
    return out;
  }
  Channel& c = state_[channel];
  if (const auto* bend = std::get_if<PitchBend>(&*event)) {
    c.bend = bend->bend;
    out.push(NoteExpression{Expression::Tuning, on_channel, tuning(channel)});
  } else if (kind == 0xD0) {
    c.pressure = (data1 & 0x7F) / 127.0;
    c.pressed = true;
    out.push(NoteExpression{Expression::Pressure, on_channel, c.pressure});
  } else {
    out.push(*event);
    // A note takes up what its channel already holds (controllers set the bend before the note).
    if (const auto* on = std::get_if<NoteOn>(&*event)) {
      const NoteAddress note{NO_NOTE_ID, channel, on->key};
      if (c.bend != 0.0f) out.push(NoteExpression{Expression::Tuning, note, tuning(channel)});
      if (c.pressed) out.push(NoteExpression{Expression::Pressure, note, c.pressure});
      if (c.timbre) out.push(NoteExpression{Expression::Brightness, note, c.brightness});
    }
  }
  return out;
}

// A control change: registered parameter numbers on every channel, CC74 in a zone. Pushes
// nothing when the message passes through as it is.
void MpeInput::control(uint8_t channel, uint8_t number, uint8_t value, MpeOutput& out) noexcept {
  Channel& c = state_[channel];
  switch (number) {
    case CC_RPN_MSB: c.rpn_msb = value; return;
    case CC_RPN_LSB: c.rpn_lsb = value; return;
    case CC_DATA_MSB:
      c.data_msb = value;
      data_entry(channel);
      return;
    case CC_DATA_LSB:
      if (c.rpn_msb == 0 && c.rpn_lsb == RPN_BEND_RANGE) {
        set_zone_range(channel, c.data_msb + value / 100.0);
      }
      return;
    case CC_TIMBRE: {
      const Role r = role(channel);
      if (r == Role::Plain) return;
      const double brightness = value / 127.0;
      if (r == Role::Member) {
        c.brightness = brightness;
        c.timbre = true;
        out.push(NoteExpression{Expression::Brightness, {NO_NOTE_ID, channel, -1}, brightness});
      } else {
        out.push(NoteExpression{Expression::Brightness, {}, brightness});
      }
      return;
    }
    default: return;
  }
}

void MpeInput::data_entry(uint8_t channel) noexcept {
  const Channel& c = state_[channel];
  if (c.rpn_msb != 0) return;
  if (c.rpn_lsb == RPN_BEND_RANGE) {
    set_zone_range(channel, c.data_msb);
  } else if (c.rpn_lsb == RPN_MPE_CONFIGURATION &&
             (channel == LOWER_MANAGER || channel == UPPER_MANAGER)) {
    configure(channel, std::min(c.data_msb, ALL_MEMBERS));
  }
}

// The configuration message opens (or, with no members, closes) a zone; a zone that now
// overlaps the other shrinks that one. Every channel of the new layout starts afresh.
void MpeInput::configure(uint8_t manager, uint8_t members) noexcept {
  if (manager == LOWER_MANAGER) {
    lower_ = members;
    if (lower_ + upper_ > ALL_MEMBERS - 1) upper_ = static_cast<uint8_t>(std::max(0, ALL_MEMBERS - 1 - lower_));
  } else {
    upper_ = members;
    if (lower_ + upper_ > ALL_MEMBERS - 1) lower_ = static_cast<uint8_t>(std::max(0, ALL_MEMBERS - 1 - upper_));
  }
  for (uint8_t ch = 0; ch < 16; ++ch) {
    Channel& c = state_[ch];
    const Role r = role(ch);
    c.range = r == Role::LowerManager || r == Role::UpperManager ? MANAGER_BEND_RANGE
                                                                 : MEMBER_BEND_RANGE;
    c.bend = 0.0f;
    c.pressure = 0.0;
    c.brightness = 0.5;
    c.pressed = c.timbre = false;
  }
}

// A range sent on one member channel holds for every member channel of its zone.
void MpeInput::set_zone_range(uint8_t channel, double semitones) noexcept {
  if (role(channel) != Role::Member) {
    state_[channel].range = semitones;
    return;
  }
  const bool lower = lower_ > 0 && channel <= lower_;
  for (uint8_t ch = 0; ch < 16; ++ch) {
    if (role(ch) != Role::Member) continue;
    if ((lower_ > 0 && ch <= lower_) == lower) state_[ch].range = semitones;
  }
}

}  // namespace weftline_bridge
