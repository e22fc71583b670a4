// Walking UTF-8 text one character at a time, tolerating invalid bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace weftline_core {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The character starting at `at`, advancing `at` past it. A byte that does not start a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF included) is one replacement
// character, so every byte is consumed exactly once.
inline char32_t next_char(std::string_view text, std::size_t& at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || text.size() - at < length) {
    ++at;
    return REPLACEMENT_CHARACTER;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return REPLACEMENT_CHARACTER;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return REPLACEMENT_CHARACTER;
  }
  at += length;
  return c;
}

}  // namespace weftline_core
