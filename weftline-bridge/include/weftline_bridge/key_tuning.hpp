// The pitch of every key when a product plays a tuning other than its own equal temperament.
#pragma once

#include <array>

namespace weftline_bridge {

inline constexpr int TUNED_KEYS = 128;

// Each key's pitch as a MIDI note number: semitones above key 0 of equal temperament at
// A = 440 Hz, so equal temperament gives every key its own number. NaN: the key plays nothing.
struct KeyTuning {
  std::array<double, TUNED_KEYS> note{};
};

}  // namespace weftline_bridge
