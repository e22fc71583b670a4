// The bindings of a faceplate, one per control, indexed by control id.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "weftline_core/layout.hpp"
#include "weftline_model/binding.hpp"

namespace weftline_model {

class Controller {
 public:
  explicit Controller(std::vector<std::unique_ptr<Binding>> bindings)
      : bindings_(std::move(bindings)) {}

  std::size_t size() const noexcept { return bindings_.size(); }
  Binding& binding(weftline_core::ControlId id) { return *bindings_.at(id.value); }
  const Binding& binding(weftline_core::ControlId id) const { return *bindings_.at(id.value); }

 private:
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace weftline_model
