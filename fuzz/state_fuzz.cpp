// libFuzzer target: decoding arbitrary bytes as a state chunk, then encoding what was read and
// decoding it again.
//
// Run with scripts/fuzz state [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "weftline_shell/state.hpp"
#include "weftline_core/utf8.hpp"

namespace {

constexpr std::string_view MODES[] = {"Lin", "Geo", "Rnd"};
const std::array<weftline_model::ParamSpec, 4> TABLE = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
    weftline_model::ParamSpec::toggle("Power", 0.0f).id(2),
    weftline_model::ParamSpec::choice("Mode", MODES, 0.0f).id(3),
    weftline_model::ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f).id(117),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto ids = weftline_shell::ParamIds::build(TABLE).value();
  const auto result = weftline_shell::decode({data, size}, ids);
  const auto* state = std::get_if<weftline_shell::DecodedState>(&result);
  if (!state) return 0;
  for (const auto& [key, value] : state->ui) {
    if (!weftline_core::is_utf8(key) || !weftline_core::is_utf8(value)) std::abort();
    if (key.size() > 3 * 65535 || value.size() > 3 * 65535) std::abort();
  }
  if (state->zoom && !(*state->zoom >= 0.75f && *state->zoom <= 2.0f)) std::abort();
  // The last record of each row wins, as when the values are applied.
  std::vector<float> values;
  for (const auto& spec : TABLE) values.push_back(spec.default_value);
  for (const auto& [row, value] : state->values) {
    if (row >= TABLE.size()) std::abort();
    values[row] = value;
  }
  const auto again = weftline_shell::decode(
      weftline_shell::encode(TABLE, values, state->ui, state->zoom.value_or(1.0f)), ids);
  const auto* back = std::get_if<weftline_shell::DecodedState>(&again);
  if (!back || back->values.size() != TABLE.size() || back->ui.size() != state->ui.size()) std::abort();
  for (std::size_t row = 0; row < TABLE.size(); ++row) {
    if (std::bit_cast<uint32_t>(back->values[row].second) != std::bit_cast<uint32_t>(values[row])) {
      std::abort();
    }
  }
  for (std::size_t i = 0; i < state->ui.size(); ++i) {
    // Texts within the limit come back unchanged; longer ones are cut to a prefix.
    const auto& [key, value] = state->ui[i];
    if (!key.starts_with(back->ui[i].first) || !value.starts_with(back->ui[i].second)) std::abort();
    if (key.size() <= 65535 && back->ui[i].first != key) std::abort();
    if (value.size() <= 65535 && back->ui[i].second != value) std::abort();
  }
  return 0;
}
