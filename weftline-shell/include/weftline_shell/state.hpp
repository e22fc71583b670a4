// The state chunk the host keeps in its projects: parameter values, editor zoom and the editor's
// text pairs, little-endian, magic "WFTL".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline_shell/param_ids.hpp"

namespace weftline_shell {

// The version this build writes; versions 1 to this one are read.
inline constexpr uint32_t STATE_VERSION = 3;
// Longest text of a UI pair key or value in a chunk, in bytes.
inline constexpr std::size_t MAX_PAIR_TEXT = 65535;
// The tuning's files travel as pairs, whole.
static_assert(weftline::MAX_TUNING_TEXT <= MAX_PAIR_TEXT);

struct DecodeError {
  enum class Kind : uint8_t { BadMagic, UnsupportedVersion, Truncated };
  Kind kind;
  uint32_t version = 0;  // UnsupportedVersion: the version found

  std::string message() const;
};

struct DecodedState {
  std::vector<std::pair<uint32_t, float>> values;  // (row, value) in chunk order
  std::optional<float> zoom;                       // snapped to a zoom step
  weftline::UiPairs ui;
};

// One record per table row in row order with its value, then the zoom and the pairs (texts cut to
// MAX_PAIR_TEXT bytes on a character boundary).
std::vector<uint8_t> encode(ParamTable table, std::span<const float> values,
                            const weftline::UiPairs& ui, float zoom);

// Records for ids missing from the table are skipped; texts are made valid UTF-8.
std::variant<DecodedState, DecodeError> decode(std::span<const uint8_t> bytes, const ParamIds& ids);

// The longest prefix of at most `limit` bytes that does not end inside a character.
std::string_view cut_on_character(std::string_view text, std::size_t limit) noexcept;

}  // namespace weftline_shell
