// The static description of a faceplate: its controls, page groups and logical size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "weftline_core/geom.hpp"

namespace weftline_core {

// A control's position in its layout's control list.
struct ControlId {
  uint16_t value = 0;
  bool operator==(const ControlId&) const = default;
};

// "ControlId(7)"
std::string to_string(ControlId id);

// One encoded picture of a raster at one scale.
struct RasterVariant {
  float scale = 1.0f;
  std::span<const uint8_t> png;
};

// An embedded picture at several scales.
struct Raster {
  uint64_t source = 0;  // 0: embedded variants
  std::span<const RasterVariant> variants;
  float width = 0.0f;  // logical size: the pixel size at scale 1
  float height = 0.0f;
};

// A sprite set for skinned widgets.
struct Skin {
  std::string_view name;
  std::span<const Raster> frames;
  float sweep = 270.0f;  // rotation range in degrees for knob-like use
  float offset = 0.0f;   // second angle in degrees
};

// The kind of a control. Tag values are fixed: tables are written with them.
struct ControlKind {
  enum class Tag : uint8_t {
    Knob = 0,
    Fader = 1,
    Selector = 2,
    Toggle = 3,
    Button = 4,
    Dropdown = 5,
    Preset = 6,  // the program field that shows the preset name
    Action = 7,  // a command button drawn as a text field
    Scope = 8,
    Meter = 9,
    Canvas = 10,
    Radio = 11,  // one of several mutually exclusive buttons
    Tab = 12,    // selects a page of a page group
  };
  Tag tag = Tag::Knob;
  uint16_t slot = 0;       // Radio: its index; Tab: the page it selects
  std::string_view group;  // Radio: its group; Tab: the name of the page group

  static constexpr ControlKind of(Tag tag) { return {tag, 0, {}}; }
  static constexpr ControlKind radio(uint16_t index, std::string_view group) {
    return {Tag::Radio, index, group};
  }
  static constexpr ControlKind tab(uint16_t page, std::string_view group) {
    return {Tag::Tab, page, group};
  }

  // The name used in svg ids and messages: "knob", "fader", ...
  std::string_view name() const noexcept;
  bool operator==(const ControlKind&) const = default;
};

// The page of a page group that a control belongs to.
struct PageRef {
  uint16_t group = 0;
  uint16_t page = 0;
  bool operator==(const PageRef&) const = default;
};

struct Control {
  Rect rect;
  std::string_view name;  // unique within its kind, e.g. "fine"
  const Skin* skin = nullptr;  // absent for kinds drawn by code
  ControlKind kind;
  ControlId id;
  std::optional<PageRef> page;  // shown only while that page is selected

  // "knob.fine"; a radio is "radio.<group>.<index>".
  std::string svg_id() const;
};

// An area of the faceplate whose content switches between pages.
struct PageGroup {
  std::string_view name;  // also the group's key in the saved editor state
  std::span<const Raster> pages;  // one full-faceplate picture per page
  Rect rect;

  std::size_t page_count() const noexcept { return pages.size(); }
};

struct Layout {
  std::span<const Control> controls;
  std::span<const PageGroup> groups;
  float width = 0.0f;  // logical size of the faceplate
  float height = 0.0f;

  // The first group with exactly this name.
  std::optional<uint16_t> page_group(std::string_view name) const noexcept;
  // Whether the control is on screen with `shown` (the selected page of each group): no page, or
  // its page is its group's shown one (page 0 for a group beyond `shown`).
  bool is_shown(const Control& control, std::span<const uint16_t> shown) const noexcept;
  // The control that takes pointer input at (x, y): scopes and meters never do, later controls win
  // where rectangles overlap, only shown controls count.
  std::optional<ControlId> hit_test_shown(std::span<const uint16_t> shown, float x,
                                          float y) const noexcept;
};

}  // namespace weftline_core
