// Checks shared by the bindings, and the binding of display controls.
#include "weftline_model/binding.hpp"

#include "weftline_model/message.hpp"

namespace weftline_model {

// Turns a row bound in the editor into its table entry, with an error in place of an out-of-range
// access. The pointer refers into the caller's table, so it is valid only as long as that table
// is.
Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, uint32_t row) {
  if (row >= specs.size()) {
    return error(
        fill("is bound to param {} but the param table has only {} entries", row, specs.size()));
  }
  return &specs[row];
}

Status control_is(std::string_view binding, const weftline_core::Control& control,
                  const weftline_core::ControlKind& expected) {
  using Tag = weftline_core::ControlKind::Tag;
  bool fits = control.kind.tag == expected.tag;
  // Tabs and radios are told apart by slot and group as well as by tag; for other kinds the tag
  // alone decides.
  if (fits && (expected.tag == Tag::Tab || expected.tag == Tag::Radio)) {
    fits = control.kind.slot == expected.slot && control.kind.group == expected.group;
  }
  if (fits) return Status::success();
  return error(fill("is a {} but is bound with {}, which drives {}s. Use the {}'s own binding",
                    control.kind.name(), binding, expected.name(), control.kind.name()));
}

bool is_reset(const weftline_core::Click& click) {
  // Either the second click of a double-click or a click with the command modifier counts.
  return click.count > 1 || click.modifiers.command;
}

Status Unbound::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                       const weftline_core::Layout&) {
  using Tag = weftline_core::ControlKind::Tag;
  const Tag tag = control.kind.tag;
  // These kinds pass without a param; a control of another kind left unbound is reported here.
  if (tag == Tag::Scope || tag == Tag::Meter || tag == Tag::Canvas) return Status::success();
  return error(
      fill("is a {} but is bound with Unbound, which binds only display controls (scope, "
           "meter, canvas). Use the {}'s own binding",
           control.kind.name(), control.kind.name()));
}

}  // namespace weftline_model
