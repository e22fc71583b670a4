// libFuzzer target: reading arbitrary bytes as a preset text, then writing and re-reading it.
//
// Run with scripts/fuzz preset [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "weftline_model/preset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto preset = weftline_model::Preset::parse(text);
  if (!preset) return 0;
  // What was read must write back into a text that reads as the same values and fields.
  const std::string written = preset->to_text({});
  const auto again = weftline_model::Preset::parse(written);
  if (!again || again->values.size() != preset->values.size()) std::abort();
  for (std::size_t i = 0; i < preset->values.size(); ++i) {
    const float a = preset->values[i].value;
    const float b = again->values[i].value;
    if (again->values[i].id != preset->values[i].id || (a == a && std::memcmp(&a, &b, sizeof a) != 0)) {
      std::abort();
    }
  }
  if (again->name != weftline_model::one_line(preset->name)) std::abort();
  (void)preset->values_for({});
  return 0;
}
