// How a faceplate control is tied to the model: the parameters it shows, the check that it fits
// its control and the table, and its own tooltip text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "weftline_core/layout.hpp"
#include "weftline_model/param.hpp"
#include "weftline_model/result.hpp"

namespace weftline_model {

class Model;

// One per control, supplied by the product, checked once when the editor state is built.
class Binding {
 public:
  virtual ~Binding() = default;

  // The parameter indices the control shows (possibly none); a change of any redraws it.
  virtual std::span<const uint32_t> params() const = 0;
  // Tooltip text of its own; none lets the editor state describe the control.
  virtual std::optional<std::string> describe(const Model&) const { return std::nullopt; }
  // Checks that the binding fits the control and the table and remembers what it needs of the
  // control; the error text completes "control "<svg id>" ...".
  virtual Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                        const weftline_core::Layout& layout) = 0;
};

// The ParamSpec of `param`, or why the binding cannot use it.
Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, uint32_t param);

// Binds a display control (scope, meter, canvas): no parameters, no input.
class Unbound final : public Binding {
 public:
  std::span<const uint32_t> params() const override { return {}; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
};

// Names the parameters a control shows and takes no input: a stand-in until a control gets its own
// binding (changes of those parameters still reach the control).
class ParamsOnly final : public Binding {
 public:
  explicit ParamsOnly(std::vector<uint32_t> params) : params_(std::move(params)) {}
  std::span<const uint32_t> params() const override { return params_; }
  Status attach(const weftline_core::Control&, std::span<const ParamSpec>,
                const weftline_core::Layout&) override {
    return Status::success();
  }

 private:
  std::vector<uint32_t> params_;
};

}  // namespace weftline_model
