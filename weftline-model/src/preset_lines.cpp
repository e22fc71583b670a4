// Line splitting and number reading shared by the preset and preset-library readers.
#include "weftline_model/preset_lines.hpp"

#include <limits>

#include "weftline_model/unicode.hpp"

namespace weftline_model {

// Cuts text into lines, strips comments and reads unsigned numbers. The returned views point into
// the caller's text, which must outlive them. Blank lines are kept so that callers can count
// lines, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(ch - '0');
    // Checked after each digit, so the 64-bit n cannot wrap; 4294967296 is refused.
    if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(n);
}

std::string_view comment_free(std::string_view line) {
  return trim_space(line.substr(0, line.find('#')));
}

}  // namespace weftline_model
