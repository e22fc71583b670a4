// Locale-independent number text for parameter values: decimal reading and fixed-point writing.
#include "number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace weftline_model {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t number_prefix_length(std::string_view text) noexcept {
  std::size_t n = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) n = 1;
  while (n < text.size() && (is_digit(text[n]) || text[n] == '.')) ++n;
  return n;
}

std::optional<float> read_decimal(std::string_view prefix) noexcept {
  bool negative = false;
  if (!prefix.empty() && (prefix[0] == '+' || prefix[0] == '-')) {
    negative = prefix[0] == '-';
    prefix.remove_prefix(1);
  }
  std::size_t digits = 0;
  std::size_t points = 0;
  bool whole_part_nonzero = false;  // a non-zero digit before the point: magnitude at least 1
  for (const char c : prefix) {
    if (c == '.') {
      ++points;
    } else if (is_digit(c)) {
      ++digits;
      if (points == 0 && c != '0') whole_part_nonzero = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;

  float value = 0.0f;
  const char* const end = prefix.data() + prefix.size();
  const auto [ptr, ec] = std::from_chars(prefix.data(), end, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Without an exponent, a number of at least 1 can only overflow and one below 1 only underflow.
    value = whole_part_nonzero ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string write_fixed(float d, uint8_t decimals) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0.0f ? "-inf" : "inf";
  // Sign, 39 whole digits of the largest float, the point and up to 255 decimals.
  std::array<char, 320> buffer;
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d,
                                       std::chars_format::fixed, static_cast<int>(decimals));
  if (ec != std::errc()) return {};
  return std::string(buffer.data(), ptr);
}

}  // namespace weftline_model
