// UTF-8 in one place: decoding that tolerates damaged bytes, checking, and encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace weftline_core {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Whether `c` is a character UTF-8 can carry: not a surrogate, not above U+10FFFF.
constexpr bool is_scalar_value(char32_t c) noexcept {
  return c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);
}

// The character starting at `pos` in `text`, advancing `pos` past it; `pos` must be before the end.
// A damaged sequence (a byte that starts none, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short) gives nothing and advances `pos` past its maximal invalid
// subpart: the lead byte with the continuation bytes that could still have completed it, at least
// one byte. The byte that breaks a sequence is not consumed: it may start the next character, so
// text that lost bytes in the middle keeps every character after the damage.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) noexcept;

// As decode_utf8, with one U+FFFD for each damaged sequence.
inline char32_t next_char(std::string_view text, std::size_t& pos) noexcept {
  return decode_utf8(text, pos).value_or(REPLACEMENT_CHARACTER);
}

// Calls `f(character)` for every character of `text`, one U+FFFD for each damaged sequence.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) f(next_char(text, pos));
}

// Whether `text` is well-formed UTF-8 throughout.
bool is_utf8(std::string_view text) noexcept;

// How many U+FFFD stand for a damaged sequence: one for the sequence (as a text decoder shows it)
// or one for each of its bytes (so every byte that was there stays visible as one mark).
enum class Replace { EachSequence, EachByte };

// `bytes` with every well-formed sequence as it is and damaged ones replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes, Replace replace = Replace::EachSequence);

// Appends the UTF-8 form of `c`; a value that is no Unicode scalar value (a surrogate or above
// U+10FFFF) has none and is appended as U+FFFD.
void append_utf8(std::string& out, char32_t c);
std::string to_utf8(std::u32string_view chars);

}  // namespace weftline_core
