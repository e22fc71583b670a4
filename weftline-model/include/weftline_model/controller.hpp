// The bindings of a faceplate, one per control, indexed by control id.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "weftline_core/input.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_model/binding.hpp"
#include "weftline_model/model.hpp"

namespace weftline_model {

class Controller {
 public:
  explicit Controller(std::vector<std::unique_ptr<Binding>> bindings)
      : bindings_(std::move(bindings)) {}

  std::size_t size() const noexcept { return bindings_.size(); }
  Binding& binding(weftline_core::ControlId id) { return *bindings_.at(id.value); }
  const Binding& binding(weftline_core::ControlId id) const { return *bindings_.at(id.value); }

  // Hands the event to the control's binding with a user edit; the binding makes its own
  // gestures. An event for a control that does not exist is dropped: input never fails.
  void handle_control(Model& model, weftline_core::ControlId control,
                      const weftline_core::ControlEvent& event) {
    if (control.value >= bindings_.size()) return;
    Edit edit = model.edit(EditSource::User);
    bindings_[control.value]->on_event(event, edit);
  }

 private:
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace weftline_model
