// UTF-8 decoding with one damaged sequence per maximal invalid subpart, and encoding.
#include "weftline_core/utf8.hpp"

#include <cstdint>

namespace weftline_core {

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

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(pos++);
  if (first < 0x80) return first;
  const Lead lead = lead_of(first);
  if (lead.length == 0) return std::nullopt;
  char32_t c = lead.bits;
  for (int i = 1; i < lead.length; ++i) {
    if (pos >= text.size()) return std::nullopt;
    const uint8_t b = byte(pos);
    const uint8_t lo = i == 1 ? lead.second_lo : uint8_t{0x80};
    const uint8_t hi = i == 1 ? lead.second_hi : uint8_t{0xbf};
    if (b < lo || b > hi) return std::nullopt;
    c = (c << 6) | (b & 0x3f);
    ++pos;
  }
  return c;
}

bool is_utf8(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!decode_utf8(text, pos)) return false;
  }
  return true;
}

std::string valid_utf8(std::string_view bytes, Replace replace) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (decode_utf8(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
      continue;
    }
    const std::size_t marks = replace == Replace::EachByte ? pos - start : 1;
    for (std::size_t i = 0; i < marks; ++i) append_utf8(out, REPLACEMENT_CHARACTER);
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (!is_scalar_value(c)) c = REPLACEMENT_CHARACTER;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) append_utf8(out, c);
  return out;
}

}  // namespace weftline_core
