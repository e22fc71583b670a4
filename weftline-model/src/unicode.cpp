// White-space trimming and lower-casing for names and preset texts.
#include "weftline_model/unicode.hpp"

#include <algorithm>
#include <iterator>

#include "unicode_lower_table.hpp"
#include "weftline_core/utf8.hpp"

namespace weftline_model {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

namespace {

// Start of the last code point of a non-empty text (or its last byte when that is not valid).
std::size_t last_start(std::string_view text) {
  std::size_t start = text.size() - 1;
  for (std::size_t back = 0; back < 3 && start > 0; ++back) {
    if ((static_cast<uint8_t>(text[start]) & 0xC0) != 0x80) break;
    --start;
  }
  std::size_t pos = start;
  if (weftline_core::decode_utf8(text, pos) && pos == text.size()) return start;
  return text.size() - 1;
}

char32_t lower_one(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const auto& runs = detail::LOWER_RUNS;
  // First run whose last code point is not below c.
  const auto* it = std::lower_bound(std::begin(runs), std::end(runs), c,
                                    [](const detail::LowerRun& r, char32_t v) { return r.last < v; });
  if (it == std::end(runs) || c < it->first || (c - it->first) % it->stride != 0) return c;
  return static_cast<char32_t>(static_cast<int64_t>(c) + it->delta);
}

}  // namespace

std::string_view trim_space_end(std::string_view text) {
  while (!text.empty()) {
    const std::size_t start = last_start(text);
    std::size_t pos = start;
    const auto c = weftline_core::decode_utf8(text, pos);
    if (!c || pos != text.size() || !is_white_space(*c)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string_view trim_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const auto c = weftline_core::decode_utf8(text, next);
    if (!c || !is_white_space(*c)) break;
    pos = next;
  }
  return trim_space_end(text.substr(pos));
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const auto c = weftline_core::decode_utf8(text, pos);
    if (!c) {
      out += text.substr(start, pos - start);
    } else if (*c == 0x130) {
      // Capital I with dot above lowers to two code points: i and a combining dot above.
      out += 'i';
      weftline_core::append_utf8(out, 0x307);
    } else {
      weftline_core::append_utf8(out, lower_one(*c));
    }
  }
  return out;
}

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace weftline_model
