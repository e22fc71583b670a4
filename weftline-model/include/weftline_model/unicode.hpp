// Text helpers over UTF-8 for names and preset files: white-space trimming, lower-casing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace weftline_model {

// Unicode White_Space (tab, line feed, no-break space, ideographic space, ...). The byte-order
// mark is not white space.
bool is_white_space(char32_t c);

// The text without Unicode white space at either end; invalid UTF-8 bytes are never white space.
std::string_view trim_space(std::string_view text);
std::string_view trim_space_end(std::string_view text);

// Full Unicode lower-casing of valid UTF-8 (invalid bytes are copied unchanged).
std::string to_lower(std::string_view text);

// Whether two texts are equal after folding ASCII A-Z to a-z.
bool equals_ascii_ignore_case(std::string_view a, std::string_view b);

}  // namespace weftline_model
