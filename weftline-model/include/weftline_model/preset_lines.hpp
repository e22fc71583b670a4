// Line-level reading shared by every `key = value` text format of the presets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace weftline_model {

// The lines of a text: split at "\n", a trailing "\r" dropped from each, no line after a final "\n".
std::vector<std::string_view> split_lines(std::string_view text);

// An unsigned 32-bit decimal with an optional leading "+": digits only, no overflow.
std::optional<uint32_t> parse_u32(std::string_view text);

// The part of a line before its first "#", with white space trimmed from both ends.
std::string_view comment_free(std::string_view line);

}  // namespace weftline_model
