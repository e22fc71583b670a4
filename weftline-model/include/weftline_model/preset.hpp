// Presets: the in-memory record, its plain-text reader and writer, applying and capturing values,
// and the check of a preset's product and version against the running program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weftline_model/param.hpp"
#include "weftline_model/result.hpp"

namespace weftline_model {

// First line of every preset text the writer produces.
inline constexpr std::string_view PRESET_HEADER = "# weftline preset";
// The only preset format this build reads and writes.
inline constexpr uint32_t PRESET_FORMAT = 1;

// One `p<id> = value` line: a parameter id (the host's id, not the table row) and a plain value.
struct PresetValue {
  uint32_t id = 0;
  float value = 0.0f;

  friend bool operator==(const PresetValue&, const PresetValue&) = default;
};

struct Preset {
  std::string name;
  // In the order read or captured; may name ids outside the table and may name one id twice.
  std::vector<PresetValue> values;
  std::optional<std::string> product;
  std::optional<std::string> version;
  std::optional<std::string> category;
  std::optional<std::string> author;
  std::optional<std::string> comment;

  // Reads a preset text. Never consults a parameter table.
  static Result<Preset> parse(std::string_view text);

  // The preset as text; the table only supplies the trailing comments of the value lines.
  std::string to_text(std::span<const ParamSpec> params) const;

  // One value per table row, in table order: what applying this preset produces. Rows the preset
  // does not name (or names with a non-number) take their default.
  std::vector<float> values_for(std::span<const ParamSpec> params) const;

  // A preset of that name holding `current` (one value per table row, in table order, as the
  // parameter model keeps them); every optional field absent.
  static Preset capture(std::string name, std::span<const ParamSpec> params,
                        std::span<const float> current);

  friend bool operator==(const Preset&, const Preset&) = default;
};

// The running program, e.g. ("Poly-Zorbel", "0.1.7").
struct AppVersion {
  std::string_view product;
  std::string_view version;

  // Whether a preset written by `product` at `version` may be applied here: same product (ASCII
  // case ignored) and same major.minor (a missing version counts as "0.1.0").
  Status accepts(std::optional<std::string_view> product,
                 std::optional<std::string_view> version) const;
};

// A compiled-in preset; `text` is a complete preset text.
struct FactoryPreset {
  std::string_view category;
  std::string_view name;
  std::string_view text;
};

// The text folded into a single line: split at every "\n" and "\r", pieces trimmed, empty pieces
// dropped, the rest joined with single spaces.
std::string one_line(std::string_view text);

// (major, minor) of a "major.minor.patch[...]" version text, or nothing.
std::optional<std::pair<uint64_t, uint64_t>> major_minor(std::string_view text);

// The id under which a table row appears in preset files and to the host, if it has one.
inline std::optional<uint32_t> preset_id(const ParamSpec& spec) { return spec.id(); }

// The shortest decimal that reads back as the same 32-bit float, without exponent
// ("1", "0.0000001", "-0", "100000000"); non-numbers as "nan", "inf", "-inf".
std::string format_preset_value(float v);

// Reads a value the way `p<id>` lines are read (decimal with optional sign, fraction and exponent,
// or inf, infinity, nan in any case); nothing when the text is not such a number.
std::optional<float> parse_preset_value(std::string_view text);

}  // namespace weftline_model
