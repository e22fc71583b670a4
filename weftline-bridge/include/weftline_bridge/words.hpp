// A fixed array of atomic 32-bit words shared by one audio-thread writer and one editor reader.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace weftline_bridge {

// Floats travel as their IEEE 754 single-precision bit patterns.
constexpr uint32_t float_bits(float value) noexcept { return std::bit_cast<uint32_t>(value); }
constexpr float bits_float(uint32_t bits) noexcept { return std::bit_cast<float>(bits); }

// Reference-counted: copies share the same words. All memory is allocated at creation, zeroed.
class SharedWords {
 public:
  explicit SharedWords(std::size_t count);

  std::size_t size() const noexcept { return size_; }
  std::atomic<uint32_t>& operator[](std::size_t index) const noexcept { return words_[index]; }

  float load_float(std::size_t index) const noexcept {
    return bits_float(words_[index].load(std::memory_order_relaxed));
  }
  void store_float(std::size_t index, float value) const noexcept {
    words_[index].store(float_bits(value), std::memory_order_relaxed);
  }
  // Raises the word to a non-negative value; for non-negative floats the bit order is the numeric
  // order, so an integer maximum on the bit patterns is a float maximum. audio thread
  void raise_float(std::size_t index, float magnitude) const noexcept;
  // Reads the word and leaves 0 behind, so nothing accumulated between two takes is lost.
  float take_float(std::size_t index) const noexcept {
    return bits_float(words_[index].exchange(0));
  }

 private:
  std::shared_ptr<std::atomic<uint32_t>[]> words_;
  std::size_t size_;
};

}  // namespace weftline_bridge
