// Checks shared by the bindings, and the binding of display controls.
#include "weftline_model/binding.hpp"

#include "weftline_model/message.hpp"

namespace weftline_model {

Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, uint32_t param) {
  if (param >= specs.size()) {
    return error(fill("is bound to param {} but the param table has only {} entries", param,
                      specs.size()));
  }
  return &specs[param];
}

Status Unbound::attach(const weftline_core::Control& control, std::span<const ParamSpec>,
                       const weftline_core::Layout&) {
  using Tag = weftline_core::ControlKind::Tag;
  const Tag tag = control.kind.tag;
  if (tag == Tag::Scope || tag == Tag::Meter || tag == Tag::Canvas) return Status::success();
  return error(fill("is a {} but is bound with Unbound, which binds only display controls (scope, "
                    "meter, canvas). Use the {}'s own binding",
                    control.kind.name(), control.kind.name()));
}

}  // namespace weftline_model
