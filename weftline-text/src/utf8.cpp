// UTF-8 decoding with U+FFFD for each maximal invalid subpart.
#include "weftline_text/utf8.hpp"

#include <cstdint>

namespace weftline_text {

namespace {

// The sequence a lead byte opens: its length, its payload bits, and the range the second byte
// must fall in (narrower than 80..BF where it would otherwise encode an overlong form, a
// surrogate or a value above U+10FFFF).
struct Lead {
  int length = 0;
  char32_t bits = 0;
  uint8_t second_lo = 0x80;
  uint8_t second_hi = 0xbf;
};

Lead lead_of(uint8_t b) noexcept {
  if (b >= 0xc2 && b <= 0xdf) return {2, char32_t(b & 0x1f)};
  if (b == 0xe0) return {3, char32_t(b & 0x0f), 0xa0, 0xbf};
  if (b == 0xed) return {3, char32_t(b & 0x0f), 0x80, 0x9f};
  if (b >= 0xe1 && b <= 0xef) return {3, char32_t(b & 0x0f)};
  if (b == 0xf0) return {4, char32_t(b & 0x07), 0x90, 0xbf};
  if (b == 0xf4) return {4, char32_t(b & 0x07), 0x80, 0x8f};
  if (b >= 0xf1 && b <= 0xf3) return {4, char32_t(b & 0x07)};
  return {};  // a continuation byte, C0, C1 or F5..FF: never starts a character
}

}  // namespace

char32_t next_char(std::string_view text, std::size_t& pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(pos++);
  if (first < 0x80) return first;
  const Lead lead = lead_of(first);
  if (lead.length == 0) return REPLACEMENT_CHARACTER;
  char32_t c = lead.bits;
  for (int i = 1; i < lead.length; ++i) {
    if (pos >= text.size()) return REPLACEMENT_CHARACTER;
    const uint8_t b = byte(pos);
    const uint8_t lo = i == 1 ? lead.second_lo : uint8_t{0x80};
    const uint8_t hi = i == 1 ? lead.second_hi : uint8_t{0xbf};
    // The byte that breaks the sequence is not consumed: it may start the next character.
    if (b < lo || b > hi) return REPLACEMENT_CHARACTER;
    c = (c << 6) | (b & 0x3f);
    ++pos;
  }
  return c;
}

}  // namespace weftline_text
