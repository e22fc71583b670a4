// One plug-in parameter: kind, range, taper, text formatting and parsing. Immutable data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace weftline_model {

struct ParamKind {
  enum class Tag : uint8_t { Continuous, Choice, Toggle };
  Tag tag = Tag::Continuous;
  // Choice: the n labels in index order. Toggle: two labels, or empty for "Off"/"On".
  std::span<const std::string_view> labels{};

  static constexpr ParamKind continuous() { return {}; }
  static constexpr ParamKind choice(std::span<const std::string_view> labels) {
    return {Tag::Choice, labels};
  }
  static constexpr ParamKind toggle(std::span<const std::string_view> labels = {}) {
    return {Tag::Toggle, labels};
  }
  constexpr bool is_discrete() const { return tag != Tag::Continuous; }
};

struct Taper {
  enum class Tag : uint8_t { Linear, Bipolar, Skew, BipolarSkew };
  Tag tag = Tag::Linear;
  float mid = 0.0f;  // Skew and BipolarSkew only

  static constexpr Taper linear() { return {}; }
  static constexpr Taper bipolar() { return {Tag::Bipolar, 0.0f}; }
  static constexpr Taper skew(float mid) { return {Tag::Skew, mid}; }
  static constexpr Taper bipolar_skew(float mid) { return {Tag::BipolarSkew, mid}; }
};

using DisplayFn = float (*)(float);

class ParamSpec {
 public:
  std::string_view name;
  ParamKind kind;
  Taper taper;
  std::string_view unit;
  uint8_t decimals = 0;
  DisplayFn to_display = nullptr;    // value -> shown number
  DisplayFn from_display = nullptr;  // shown number -> value; present exactly with to_display
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;
  bool automatable = true;
  bool modulatable = false;  // the engine takes per-voice and global offsets on top of the value

  // ---- builders for static tables ----
  static constexpr ParamSpec continuous(std::string_view name, float min, float max, float def) {
    ParamSpec s;
    s.name = name;
    s.min = min;
    s.max = max;
    s.default_value = def;
    return s;
  }
  static constexpr ParamSpec choice(std::string_view name, std::span<const std::string_view> labels,
                                    float def) {
    ParamSpec s = continuous(name, 0.0f, static_cast<float>(labels.size()) - 1.0f, def);
    s.kind = ParamKind::choice(labels);
    return s;
  }
  static constexpr ParamSpec toggle(std::string_view name, float def,
                                    std::span<const std::string_view> labels = {}) {
    ParamSpec s = continuous(name, 0.0f, 1.0f, def);
    s.kind = ParamKind::toggle(labels);
    return s;
  }
  constexpr ParamSpec with_unit(std::string_view u, uint8_t dec) const {
    ParamSpec s = *this;
    s.unit = u;
    s.decimals = dec;
    return s;
  }
  constexpr ParamSpec with_display(DisplayFn to, DisplayFn from) const {
    ParamSpec s = *this;
    s.to_display = to;
    s.from_display = from;
    return s;
  }
  constexpr ParamSpec with_taper(Taper t) const {
    ParamSpec s = *this;
    s.taper = t;
    return s;
  }
  constexpr ParamSpec modulated() const {
    ParamSpec s = *this;
    s.modulatable = true;
    return s;
  }
  constexpr ParamSpec hidden() const {
    ParamSpec s = *this;
    s.automatable = false;
    return s;
  }
  // The stable CLAP id; hosts save automation and projects against it.
  constexpr ParamSpec id(uint32_t n) const {
    ParamSpec s = *this;
    s.id_ = n;
    return s;
  }
  constexpr std::optional<uint32_t> id() const { return id_; }

  // Labels of a Choice or Toggle (Toggle without labels: "Off", "On"); empty for Continuous.
  std::span<const std::string_view> labels() const noexcept;

  // ---- the five operations ----
  // A spec with min > max or a non-finite bound is a defect of a static table: every operation
  // that clamps stops the program with a message naming both bounds.

  // Limits to [min, max] (whole numbers for Choice/Toggle). NaN passes through unchanged.
  // audio thread
  float clamp(float v) const noexcept;
  // Value -> knob position in [0, 1] through the taper; 0 for an empty range.
  float normalize(float v) const noexcept;
  // Knob position -> value in [min, max].
  float denormalize(float p) const noexcept;
  // Label, or the shown number in fixed notation with `decimals` digits, then " unit".
  std::string format(float v) const;
  // Reads a label or a typed number (in shown units when there is a display function).
  std::optional<float> parse(std::string_view text) const;

 private:
  // The bound whose shown value `shown` reaches or passes, if any.
  std::optional<float> end_beyond(float shown) const;
  std::optional<uint32_t> id_;
};

}  // namespace weftline_model
