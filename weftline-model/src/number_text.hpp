// Locale-independent number text for parameter values: decimal reading and fixed-point writing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace weftline_model {

// Length of the longest leading run of an optional sign (first character only) followed by any mix
// of the digits 0-9 and '.'.
std::size_t number_prefix_length(std::string_view text) noexcept;

// A number prefix (as measured above) converted to the nearest f32, ties to even. None for an
// empty prefix, a lone sign, no digits, or more than one point. Magnitudes beyond the f32 range
// give an infinity of the prefix's sign; ones below half the smallest subnormal give a signed zero.
std::optional<float> read_decimal(std::string_view prefix) noexcept;

// d in fixed-point notation with exactly `decimals` digits after the point (no point for 0),
// rounded to nearest on the exact value of the float, ties to even; "inf", "-inf", "nan".
std::string write_fixed(float d, uint8_t decimals);

}  // namespace weftline_model
