// Held-key list operations.
#include "ostrel_dsp/held_keys.hpp"

namespace ostrel_dsp {

// Keeps each held key once, ordered from oldest to newest press, by closing the gap on removal.
bool HeldKeys::remove(uint8_t key) noexcept {
  for (int i = 0; i < count_; ++i) {
    if (keys_[i] != key) continue;
    for (int j = i + 1; j < count_; ++j) keys_[j - 1] = keys_[j];
    --count_;
    return true;
  }
  return false;
}

bool HeldKeys::down(uint8_t key) noexcept {
  remove(key);
  const bool other_held = count_ > 0;
  // A full list gives up its oldest key.
  if (count_ == CAPACITY) remove(keys_[0]);
  keys_[count_++] = key;
  return other_held;
}

void HeldKeys::up(uint8_t key) noexcept {
  // After the last release, slot 0 still names that key although the count is zero.
  if (remove(key) && count_ == 0) keys_[0] = key;
}

}  // namespace ostrel_dsp
