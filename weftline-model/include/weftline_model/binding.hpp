// How a faceplate control is tied to the model: the parameters it shows, what its pointer events
// do to them, what its widget draws, its own tooltip text, and the check that it fits its control
// and the table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "weftline_core/cursor.hpp"
#include "weftline_core/input.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/control_state.hpp"
#include "weftline_model/param.hpp"
#include "weftline_model/result.hpp"

namespace weftline_model {

class Model;
class Edit;

// One per control, supplied by the product, checked once when the editor state is built. Bindings
// keep only per-gesture state (drag start, pending jump, hover zone), never parameter values.
class Binding {
 public:
  virtual ~Binding() = default;

  // Reacts to an event of its control: edits go through `edit`, requests into the model's queue.
  virtual void on_event(const weftline_core::ControlEvent&, Edit&) {}
  // What the widget draws; the view adds the pointer flags.
  virtual weftline_core::ControlState display(const Model&) const { return {}; }
  // The parameter indices the control shows (possibly none); a change of any redraws it.
  virtual std::span<const uint32_t> params() const = 0;
  // Tooltip text of its own; none lets the editor state describe the control.
  virtual std::optional<std::string> describe(const Model&) const { return std::nullopt; }
  // The pointer shape over the control.
  virtual weftline_core::CursorShape cursor() const {
    return weftline_core::CursorShape::KindDefault;
  }
  // Checks that the binding fits the control and the table and remembers what it needs of the
  // control; the error text completes "control "<svg id>" ...".
  virtual Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                        const weftline_core::Layout& layout) = 0;
};

// The ParamSpec of `row`, or why the binding cannot use it.
Result<const ParamSpec*> spec_of(std::span<const ParamSpec> specs, uint32_t row);

// Whether `control` is of the `expected` kind (a tab or radio: also the same page or index and
// group), or the error that names the binding and the control's own kind.
Status control_is(std::string_view binding, const weftline_core::Control& control,
                  const weftline_core::ControlKind& expected);

// The reset modifier (the command key) or a double click: back to the default.
bool is_reset(const weftline_core::Click& click);

// Binds a display control (scope, meter, canvas): no parameters, no input.
class Unbound final : public Binding {
 public:
  std::span<const uint32_t> params() const override { return {}; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
};

}  // namespace weftline_model
