// The five operations of a ParamSpec: clamp, normalize, denormalize, format, parse.
#include "weftline_model/param.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"
#include <limits>

#include "number_text.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_model {
namespace {

constexpr std::array<std::string_view, 2> OFF_ON{"Off", "On"};

// Shortest text that reads back to the same float, for the fatal message.
std::string_view shortest(float v, std::array<char, 32>& buffer) noexcept {
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return ec == std::errc() ? std::string_view(buffer.data(), ptr - buffer.data()) : "?";
}

// A broken range is a defect of a static table, never of user or host input: stop loudly.
void require_valid_range(const ParamSpec& spec) noexcept {
  if (std::isfinite(spec.min) && std::isfinite(spec.max) && spec.min <= spec.max) return;
  std::array<char, 32> lo_text;
  std::array<char, 32> hi_text;
  const std::string_view lo = shortest(spec.min, lo_text);
  const std::string_view hi = shortest(spec.max, hi_text);
  weftline_core::defect(
      fill("param \"{}\": invalid range min {}, max {}. Give it finite bounds with min <= max",
           spec.name, lo, hi));
}

// fmin/fmax ignore a NaN operand, so a NaN position ends up at 0.
float limit_unit(float x) noexcept { return std::fmin(1.0f, std::fmax(0.0f, x)); }

// Round half away from zero, as for every Choice/Toggle value.
float whole(float v) noexcept { return std::round(v); }

// Index of a rounded value: negative and NaN give 0, huge values saturate.
std::size_t label_index(float r) noexcept {
  if (!(r > 0.0f)) return 0;
  if (r >= 18446744073709551616.0f) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(r);
}

// The skew tapers' shape for a range starting at 0: k = m / (hi/m - 2), L = 2 ln(hi/m - 1).
struct SkewShape {
  float k;
  float l;
};

SkewShape skew_shape(float mid, float hi) noexcept {
  return {mid / (hi / mid - 2.0f), 2.0f * std::log(hi / mid - 1.0f)};
}

bool geometric_skew(float lo, float mid, float hi) noexcept {
  return 0.0f < lo && lo < mid && mid < hi;
}

bool symmetric_skew(float mid, float hi) noexcept {
  return mid < 0.5f * hi && hi > 0.0f && mid > 0.0f;
}

// The text without leading Unicode white space (trailing white space kept).
std::string_view trim_space_start(std::string_view text) {
  const std::string_view both = trim_space(text);
  if (both.empty()) return {};
  return text.substr(static_cast<std::size_t>(both.data() - text.data()));
}

}  // namespace

std::span<const std::string_view> ParamSpec::labels() const noexcept {
  switch (kind.tag) {
    case ParamKind::Tag::Continuous:
      return {};
    case ParamKind::Tag::Toggle:
      return kind.labels.empty() ? std::span<const std::string_view>(OFF_ON) : kind.labels;
    case ParamKind::Tag::Choice:
      break;
  }
  return kind.labels;
}

float ParamSpec::clamp(float v) const noexcept {
  require_valid_range(*this);
  if (std::isnan(v)) return v;
  v = std::fmin(max, std::fmax(min, v));
  return kind.is_discrete() ? whole(v) : v;
}

float ParamSpec::normalize(float v) const noexcept {
  require_valid_range(*this);
  const float lo = min;
  const float hi = max;
  if (hi - lo <= 0.0f) return 0.0f;
  v = clamp(v);
  const float m = taper.mid;
  float p = 0.0f;
  switch (taper.tag) {
    case Taper::Tag::Linear:
    case Taper::Tag::Bipolar:
      p = (v - lo) / (hi - lo);
      break;
    case Taper::Tag::Skew:
      if (geometric_skew(lo, m, hi)) {
        p = v <= m ? 0.5f * std::log(v / lo) / std::log(m / lo)
                   : 0.5f * std::log(v / m) / std::log(hi / m) + 0.5f;
      } else {
        const SkewShape s = skew_shape(m, hi);
        p = std::log(v / s.k + 1.0f) / s.l;
      }
      break;
    case Taper::Tag::BipolarSkew:
      if (symmetric_skew(m, hi)) {
        const SkewShape s = skew_shape(m, hi);
        const float u = limit_unit(std::log(std::fabs(v) / s.k + 1.0f) / s.l);
        p = v >= 0.0f ? 0.5f + 0.5f * u : 0.5f - 0.5f * u;
      } else {
        p = (v - lo) / (hi - lo);
      }
      break;
  }
  return limit_unit(p);
}

float ParamSpec::denormalize(float p) const noexcept {
  require_valid_range(*this);
  const float lo = min;
  const float hi = max;
  const float m = taper.mid;
  p = limit_unit(p);
  const float lin = lo + (hi - lo) * p;
  float v = lin;
  switch (taper.tag) {
    case Taper::Tag::Linear:
    case Taper::Tag::Bipolar:
      break;
    case Taper::Tag::Skew:
      if (geometric_skew(lo, m, hi)) {
        v = p <= 0.5f ? lo * std::pow(m / lo, 2.0f * p) : m * std::pow(hi / m, 2.0f * p - 1.0f);
      } else {
        const SkewShape s = skew_shape(m, hi);
        v = (std::exp(s.l * p) - 1.0f) * s.k;
      }
      break;
    case Taper::Tag::BipolarSkew:
      if (symmetric_skew(m, hi)) {
        const SkewShape s = skew_shape(m, hi);
        const float w = std::fmin(hi, (std::exp(s.l * std::fabs(2.0f * p - 1.0f)) - 1.0f) * s.k);
        v = p >= 0.5f ? w : -w;
      }
      break;
  }
  v = std::fmin(hi, std::fmax(lo, v));
  return kind.is_discrete() ? whole(v) : v;
}

std::string ParamSpec::format(float v) const {
  if (kind.is_discrete()) {
    const std::span<const std::string_view> names = labels();
    const std::size_t i = label_index(whole(clamp(v)));
    if (i < names.size()) return std::string(names[i]);
  }
  // clamp already rounds a Choice/Toggle value before it is shown.
  const float d = to_display ? to_display(clamp(v)) : v;
  std::string text = write_fixed(d, decimals);
  if (!unit.empty()) {
    text += ' ';
    text += unit;
  }
  return text;
}

std::optional<float> ParamSpec::parse(std::string_view text) const {
  if (kind.is_discrete()) {
    const std::string_view trimmed = trim_space(text);
    const std::span<const std::string_view> names = labels();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (equals_ascii_ignore_case(trimmed, names[i])) return static_cast<float>(i);
    }
  }

  const std::string_view input = trim_space_start(text);
  const std::size_t n = number_prefix_length(input);
  const std::string_view prefix = input.substr(0, n);
  std::optional<float> number = read_decimal(prefix);
  if (!number || !std::isfinite(*number)) {
    // Shown infinities ("-inf dB", "inf s") read back only where a display function made them.
    if (!to_display) return std::nullopt;
    const bool bare = prefix.empty() || prefix == "+" || prefix == "-";
    if (!bare || !equals_ascii_ignore_case(input.substr(n, 3), "inf")) return std::nullopt;
    number = prefix == "-" ? -std::numeric_limits<float>::infinity()
                           : std::numeric_limits<float>::infinity();
  }
  float value = *number;
  if (kind.tag == ParamKind::Tag::Continuous && from_display) {
    value = from_display(value);
    // A number past the end of the shown range may lie outside the display function's domain
    // (0 Hz on a frequency, below 0 before a logarithm): it clamps to that end like any other
    // number past it.
    if (!std::isfinite(value) && std::isfinite(*number) && to_display) {
      if (const auto end = end_beyond(*number)) return *end;
    }
  }
  if (!std::isfinite(value)) return std::nullopt;
  return clamp(value);
}

std::optional<float> ParamSpec::end_beyond(float shown) const {
  const float at_min = to_display(min), at_max = to_display(max);
  if (std::isnan(shown) || std::isnan(at_min) || std::isnan(at_max) || at_min == at_max) {
    return std::nullopt;
  }
  const bool rising = at_min < at_max;
  if (rising ? shown <= at_min : shown >= at_min) return min;
  if (rising ? shown >= at_max : shown <= at_max) return max;
  return std::nullopt;
}

}  // namespace weftline_model
