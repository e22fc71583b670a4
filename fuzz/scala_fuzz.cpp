// libFuzzer target: arbitrary bytes read as a Scala scale and as a keyboard mapping; when both
// read, every key's frequency must be finite and above zero (or the key silent).
//
// Run with scripts/fuzz scala [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zorbel/scala.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A form feed splits the input into a scale and a mapping, so both can be valid at once.
  const std::size_t split = text.find('\f');
  const std::string_view scl = text.substr(0, split);
  const std::string_view kbm = split == std::string_view::npos ? text : text.substr(split + 1);
  const auto scale = zorbel::scala::parse_scale(scl, "fuzz.scl");
  const auto map = zorbel::scala::parse_keyboard_map(kbm, "fuzz.kbm");
  if (scale && scale->cents.empty()) std::abort();
  if (!scale) return 0;
  const auto keys = zorbel::scala::key_frequencies(
      *scale, map ? *map : zorbel::scala::KeyboardMap{});
  if (!keys) return 0;
  for (const auto& hz : *keys) {
    if (hz && !(std::isfinite(*hz) && *hz > 0.0)) std::abort();
  }
  return 0;
}
