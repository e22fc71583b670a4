// Reading preset texts: `key = value` lines, comments after "#", values as plain 32-bit floats.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "weftline_model/message.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_model/preset_lines.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_model {

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

char ascii_lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }

bool equals_lower(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// Whether the unsigned text is digits with an optional fraction and exponent (at least one digit
// before the exponent). Sets `leading_exp10` to the decimal exponent of the first non-zero digit,
// which decides between overflow and underflow when the number is out of float range.
bool is_decimal(std::string_view t, int64_t& leading_exp10, bool& nonzero) {
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  int64_t int_digits_from_first = 0;  // integer digits from the first non-zero one
  int64_t frac_zeros = 0;             // fraction zeros before the first non-zero digit
  bool seen_nonzero = false;
  for (; i < t.size() && is_digit(t[i]); ++i, ++mantissa_digits) {
    if (t[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++int_digits_from_first;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && is_digit(t[i]); ++i, ++mantissa_digits) {
      if (!seen_nonzero && t[i] == '0') ++frac_zeros;
      if (t[i] != '0') seen_nonzero = true;
    }
  }
  if (mantissa_digits == 0) return false;
  int64_t exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return false;
    for (; i < t.size() && is_digit(t[i]); ++i) {
      // Far beyond any float exponent; saturate rather than overflow.
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (i != t.size()) return false;
  nonzero = seen_nonzero;
  leading_exp10 = (int_digits_from_first > 0 ? int_digits_from_first - 1 : -(frac_zeros + 1)) + exponent;
  return true;
}

}  // namespace

std::optional<float> parse_preset_value(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (equals_lower(text, "inf") || equals_lower(text, "infinity")) {
    return sign * std::numeric_limits<float>::infinity();
  }
  if (equals_lower(text, "nan")) return std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);
  int64_t leading_exp10 = 0;
  bool nonzero = false;
  if (!is_decimal(text, leading_exp10, nonzero)) return std::nullopt;
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero, as a correctly rounded reader would give.
    v = (nonzero && leading_exp10 >= 0) ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return sign * v;
}

Result<Preset> Preset::parse(std::string_view text) {
  Preset preset;
  bool named = false;
  std::size_t number = 0;
  for (const std::string_view line : split_lines(text)) {
    ++number;
    const std::string_view part = comment_free(line);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      return error(fill("line {}: expected `key = value`, found \"{}\"", number, part));
    }
    const std::string_view key = trim_space(part.substr(0, eq));
    const std::string_view value = trim_space(part.substr(eq + 1));

    // Text fields take everything after the "=", so a "#" inside a name or comment is kept.
    const auto whole_value = [&] { return std::string(trim_space(line.substr(line.find('=') + 1))); };
    if (key == "format") {
      if (parse_u32(value) != PRESET_FORMAT) {
        return error(fill(
            "line {}: preset format \"{}\" is not supported (this build reads format {})", number,
            value, PRESET_FORMAT));
      }
    } else if (key == "name") {
      preset.name = whole_value();
      named = true;
    } else if (key == "product") {
      preset.product = whole_value();
    } else if (key == "version") {
      preset.version = whole_value();
    } else if (key == "category") {
      preset.category = whole_value();
    } else if (key == "author") {
      preset.author = whole_value();
    } else if (key == "comment") {
      preset.comment = whole_value();
    } else if (key.size() >= 2 && key.front() == 'p' && parse_u32(key.substr(1))) {
      const auto v = parse_preset_value(value);
      if (!v) return error(fill("line {}: \"{}\" is not a number", number, value));
      preset.values.push_back({*parse_u32(key.substr(1)), *v});
    } else {
      return error(fill(
          "line {}: unknown key \"{}\" (expected `format`, `product`, `version`, `name`, "
          "`category`, `author`, `comment` or `p<id>`)",
          number, key));
    }
  }
  if (!named) return error("no `name = ...` line");
  return preset;
}

}  // namespace weftline_model
