// Decoding a line of UTF-8 text one character at a time, tolerating damaged bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace weftline_text {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// The character starting at `pos` in `text`, advancing `pos` past it; `pos` must be before the end.
// A damaged sequence decodes as one U+FFFD per maximal invalid subpart (a lead byte with the
// continuation bytes that could still have completed it), so text that lost bytes in the middle
// keeps every character after the damage.
char32_t next_char(std::string_view text, std::size_t& pos) noexcept;

// Calls `f(character)` for every character of `text`.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) f(next_char(text, pos));
}

}  // namespace weftline_text
