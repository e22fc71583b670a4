// Writing preset texts: a fixed header, the text fields in one line each, then the value lines
// with the parameter's name (and step label) as a trailing comment.
#include <array>
#include <charconv>
#include <cmath>

#include "weftline_model/preset.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_model {

std::string one_line(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim_space(text.substr(start, end - start));
    if (!piece.empty()) {
      if (!out.empty()) out += ' ';
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

std::string format_preset_value(float v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // Fixed notation with the fewest digits that read back as the same float; the longest case is
  // the smallest subnormal, 45 fraction digits after "-0.".
  std::array<char, 64> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  (void)ec;
  return std::string(buf.data(), end);
}

namespace {

const ParamSpec* find_param(std::span<const ParamSpec> params, uint32_t id) {
  for (const ParamSpec& spec : params) {
    if (spec.id() == id) return &spec;
  }
  return nullptr;
}

void add_field(std::string& out, std::string_view key, const std::optional<std::string>& field) {
  if (!field) return;
  const std::string line = one_line(*field);
  if (line.empty()) return;
  out.append(key).append(" = ").append(line).append("\n");
}

}  // namespace

std::string Preset::to_text(std::span<const ParamSpec> params) const {
  std::string out;
  out.append(PRESET_HEADER).append("\n");
  out.append("format = ").append(std::to_string(PRESET_FORMAT)).append("\n");
  add_field(out, "product", product);
  add_field(out, "version", version);
  out.append("name = ").append(one_line(name)).append("\n");
  add_field(out, "category", category);
  add_field(out, "author", author);
  add_field(out, "comment", comment);
  for (const PresetValue& pv : values) {
    out.append("p").append(std::to_string(pv.id)).append(" = ").append(format_preset_value(pv.value));
    if (const ParamSpec* spec = find_param(params, pv.id)) {
      out.append("  # ").append(spec->name);
      if (spec->kind.is_discrete()) out.append(": ").append(spec->format(pv.value));
    }
    out.append("\n");
  }
  return out;
}

}  // namespace weftline_model
