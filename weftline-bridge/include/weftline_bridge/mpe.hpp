// MIDI 1 in the MPE dialect to note events and per-note expressions: zones set by the MPE
// Configuration Message, per-channel pitch-bend ranges, member channels' bend, pressure and CC74.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/expression.hpp"
#include "weftline_bridge/note.hpp"

namespace weftline_bridge {

using MpeMessage = std::variant<NoteEvent, NoteExpression>;

// What one MIDI message became: at most a note and the expressions its channel already holds.
struct MpeOutput {
  std::array<MpeMessage, 4> item{};
  int count = 0;

  void push(const MpeMessage& m) noexcept {
    if (count < static_cast<int>(item.size())) item[count++] = m;
  }
  // audio thread: hands every item to the engine in order
  void play(Engine& engine) const noexcept;
};

// Plain MIDI until a configuration message opens a zone: every message then passes through as
// from_midi decodes it. In a zone, a member channel's pitch bend, channel pressure and CC74 become
// the Tuning, Pressure and Brightness of the notes on that channel; the manager channel's messages
// pass through (they act on every voice) but for CC74, which reaches every note. Allocation-free.
class MpeInput {
 public:
  enum class Role : uint8_t { Plain, LowerManager, UpperManager, Member };

  // Bend ranges the MPE dialect starts with, in semitones.
  static constexpr double MEMBER_BEND_RANGE = 48.0;
  static constexpr double MANAGER_BEND_RANGE = 2.0;
  static constexpr uint8_t LOWER_MANAGER = 0;
  static constexpr uint8_t UPPER_MANAGER = 15;

  MpeInput() noexcept { reset(); }

  // Back to plain MIDI with no zone.
  void reset() noexcept;

  // audio thread
  MpeOutput feed(uint8_t status, uint8_t data1, uint8_t data2) noexcept;

  // state
  uint8_t lower_members() const noexcept { return lower_; }
  uint8_t upper_members() const noexcept { return upper_; }
  Role role(uint8_t channel) const noexcept;
  double bend_range(uint8_t channel) const noexcept { return state_[channel & 15].range; }

 private:
  struct Channel {
    double range = MEMBER_BEND_RANGE;
    float bend = 0.0f;       // -1..1
    double pressure = 0.0;   // 0..1
    double brightness = 0.5;  // 0..1
    bool pressed = false;     // pressure moved since the zone opened
    bool timbre = false;      // CC74 moved since the zone opened
    uint8_t rpn_msb = 127;    // 127, 127: no parameter selected
    uint8_t rpn_lsb = 127;
    uint8_t data_msb = 0;
  };

  void control(uint8_t channel, uint8_t number, uint8_t value, MpeOutput& out) noexcept;
  void data_entry(uint8_t channel) noexcept;
  void configure(uint8_t manager, uint8_t members) noexcept;
  void set_zone_range(uint8_t channel, double semitones) noexcept;
  double tuning(uint8_t channel) const noexcept {
    return static_cast<double>(state_[channel].bend) * state_[channel].range;
  }

  std::array<Channel, 16> state_{};
  uint8_t lower_ = 0;  // member channels 1 .. lower_
  uint8_t upper_ = 0;  // member channels 14 down to 15 - upper_
};

}  // namespace weftline_bridge
