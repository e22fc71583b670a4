// A one-entry memo for pure computations that run once per control tick.
#pragma once

#include <cstring>

namespace zorbel_engine {

// The last arguments and result of a pure computation run once per control tick, so that a
// steady setting costs a comparison instead of a tan, pow or log. Arguments compare by their bits,
// which keeps the result exactly what the computation would give (also for NaN and -0).
template <class Key, class Value>
struct LastResult {
  Key key{};
  Value value{};
  bool valid = false;

  template <class F>
  Value get(const Key& k, F compute) noexcept {
    if (!valid || std::memcmp(&k, &key, sizeof(Key)) != 0) {
      std::memcpy(&key, &k, sizeof(Key));
      value = compute();
      valid = true;
    }
    return value;
  }
};

}  // namespace zorbel_engine
