// Whether a preset from outside was written by this product at a compatible version.
#include "weftline_model/message.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_model {

// Reads three runs of decimal digits separated by a point, hyphen or plus, and returns the first
// two. The third must be present and numeric, but it is dropped, so 1.4.2 and 1.4.9 compare equal
// in accepts. Text after the third number is ignored: 1.4.0-beta gives 1 and 4.
std::optional<std::pair<uint64_t, uint64_t>> major_minor(std::string_view text) {
  text = trim_space(text);
  uint64_t numbers[3] = {};
  std::size_t start = 0;
  for (int piece = 0; piece < 3; ++piece) {
    if (start > text.size()) return std::nullopt;  // fewer than three pieces
    std::size_t end = text.find_first_of(".-+", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view digits = text.substr(start, end - start);
    if (digits.empty()) return std::nullopt;
    uint64_t n = 0;
    for (const char ch : digits) {
      if (ch < '0' || ch > '9') return std::nullopt;
      const uint64_t d = static_cast<uint64_t>(ch - '0');
      // Tests before multiplying, because unsigned overflow would wrap silently and a huge number
      // could then match a real version.
      if (n > (UINT64_MAX - d) / 10) return std::nullopt;
      n = n * 10 + d;
    }
    numbers[piece] = n;
    start = end + 1;
  }
  return std::pair{numbers[0], numbers[1]};
}

Status AppVersion::accepts(std::optional<std::string_view> preset_product,
                           std::optional<std::string_view> preset_version) const {
  // A preset that names no product skips this check and is judged by its version alone.
  if (preset_product) {
    const std::string_view p = trim_space(*preset_product);
    if (!equals_ascii_ignore_case(p, product)) {
      return error(fill("it is a {} preset, not {}", p, product));
    }
  }
  const std::string_view v = preset_version ? trim_space(*preset_version) : "0.1.0";
  const auto theirs = major_minor(v);
  if (!theirs) return error(fill("its version \u201c{}\u201d isn't major.minor.patch", v));
  const auto ours = major_minor(version);
  if (ours && *ours == *theirs) return Status::success();
  // If the product's own version can't be read, nothing is accepted and the message shows 0.0.x.
  const auto [major, minor] = ours.value_or(std::pair<uint64_t, uint64_t>{0, 0});
  return error(fill("it was made by {} {}; this is {}, which reads {}.{}.x", product, v, version,
                    major, minor));
}

}  // namespace weftline_model
