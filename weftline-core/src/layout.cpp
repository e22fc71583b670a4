// Names of controls and look-ups in a layout.
#include "weftline_core/layout.hpp"

#include <array>

namespace weftline_core {

// Builds printable names and ids for controls and answers look-ups in a layout: a page group by
// name, whether a control's page is showing, and which control lies under a point. hit_test_shown
// filters through is_shown, which reads `shown` as one page number per group, indexed by group.
// Group numbers and control ids are positions in the layout's own lists, so reordering those lists
// changes what they refer to.
std::string to_string(ControlId id) { return "ControlId(" + std::to_string(id.value) + ")"; }

std::string_view ControlKind::name() const noexcept {
  // The order must follow the values of Tag, which is used as the index; a tag past the end reads
  // as "control".
  static constexpr std::array<std::string_view, 13> NAMES = {
      "knob",  "fader",  "selector", "toggle", "button", "dropdown", "preset",
      "action", "scope", "meter",    "canvas", "radio",  "tab"};
  const auto index = static_cast<std::size_t>(tag);
  return index < NAMES.size() ? NAMES[index] : std::string_view("control");
}

std::string Control::svg_id() const {
  std::string id(kind.name());
  id += '.';
  // A radio is identified by group and slot, as in "radio.mode.2", and its name is left out.
  if (kind.tag == ControlKind::Tag::Radio) {
    id += kind.group;
    id += '.';
    id += std::to_string(kind.slot);
  } else {
    id += name;
  }
  return id;
}

std::optional<uint16_t> Layout::page_group(std::string_view name) const noexcept {
  // The UINT16_MAX bound keeps the cast lossless. With duplicate names the first group wins.
  for (std::size_t g = 0; g < groups.size() && g <= UINT16_MAX; ++g) {
    if (groups[g].name == name) return static_cast<uint16_t>(g);
  }
  return std::nullopt;
}

bool Layout::is_shown(const Control& control, std::span<const uint16_t> shown) const noexcept {
  if (!control.page) return true;
  const PageRef page = *control.page;
  // A group that `shown` does not cover is taken to be on page 0.
  if (page.group < shown.size()) return shown[page.group] == page.page;
  return page.page == 0;
}

std::optional<ControlId> Layout::hit_test_shown(std::span<const uint16_t> shown, float x,
                                                float y) const noexcept {
  // Walking backwards lets the later of two overlapping controls win.
  for (std::size_t i = controls.size(); i-- > 0;) {
    const Control& control = controls[i];
    // Scopes and meters take no hits, so a control beneath one can still be found.
    if (control.kind.tag == ControlKind::Tag::Scope ||
        control.kind.tag == ControlKind::Tag::Meter) {
      continue;
    }
    if (!is_shown(control, shown) || !control.rect.contains(x, y)) continue;
    return ControlId{static_cast<uint16_t>(i)};
  }
  return std::nullopt;
}

}  // namespace weftline_core
