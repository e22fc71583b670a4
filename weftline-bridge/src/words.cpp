// Shared atomic words: allocation and the lock-free float maximum.
#include "weftline_bridge/words.hpp"

#include <vector>

namespace weftline_bridge {

namespace {
// The vector owns the words; the returned pointer shares its ownership and points at the data.
std::shared_ptr<std::atomic<uint32_t>[]> allocate_words(std::size_t count) {
  auto storage = std::make_shared<std::vector<std::atomic<uint32_t>>>(count);
  for (auto& word : *storage) word.store(0, std::memory_order_relaxed);
  return {storage, storage->data()};
}
}  // namespace

SharedWords::SharedWords(std::size_t count) : words_(allocate_words(count)), size_(count) {}

void SharedWords::raise_float(std::size_t index, float magnitude) const noexcept {
  const uint32_t bits = float_bits(magnitude);
  std::atomic<uint32_t>& word = words_[index];
  uint32_t seen = word.load(std::memory_order_relaxed);
  while (seen < bits && !word.compare_exchange_weak(seen, bits)) {
  }
}

}  // namespace weftline_bridge
