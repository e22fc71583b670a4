// The keys currently held down, oldest first, for monophonic key priority (last note wins).
#pragma once

#include <array>
#include <cstdint>

namespace ostrel_dsp {

// A fixed list of at most 16 keys. When the last key is lifted it stays readable as the current
// key, so a voice that keeps sounding after all keys are up still knows which key it plays.
class HeldKeys {
 public:
  static constexpr int CAPACITY = 16;

  // Adds `key` as the newest entry (moving it if it was held already, dropping the oldest entry
  // when the list is full). Returns whether another key was held at that moment.
  bool down(uint8_t key) noexcept;
  // Removes `key` if held.
  void up(uint8_t key) noexcept;
  // The newest held key, or the last one lifted when none is held.
  uint8_t current() const noexcept { return count_ > 0 ? keys_[count_ - 1] : keys_[0]; }
  int count() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  uint8_t operator[](int i) const noexcept { return keys_[i]; }

 private:
  bool remove(uint8_t key) noexcept;

  std::array<uint8_t, CAPACITY> keys_{};
  int count_ = 0;
};

}  // namespace ostrel_dsp
