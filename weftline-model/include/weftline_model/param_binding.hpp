// The bindings that edit one parameter directly: knob, fader, selector and toggle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "weftline_core/geom.hpp"
#include "weftline_model/binding.hpp"

namespace weftline_model {

// Common numbers of the parameter bindings.
inline constexpr float KNOB_DRAG_DISTANCE = 200.0f;  // logical units for a full sweep
inline constexpr float FINE_FACTOR = 0.1f;           // with Shift held
inline constexpr float WHEEL_STEP = 0.01f;           // of the normalised range, per line

// Detents of a knob or fader on `row`: 0 for a continuous parameter, the label count for a
// choice; a toggle cannot be swept.
Result<uint16_t> sweep_detents(std::string_view binding, std::span<const ParamSpec> specs,
                               uint32_t row);

// Turned by dragging up and down (200 units for the full range) and by the wheel; a double click
// or the reset modifier returns it to its default.
class ParamKnob : public Binding {
 public:
  explicit ParamKnob(uint32_t row) : rows_{row} {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;

  uint32_t row() const noexcept { return rows_[0]; }
  float drag_distance() const noexcept { return drag_distance_; }
  float fine_factor() const noexcept { return fine_factor_; }

 private:
  uint32_t rows_[1];
  float drag_distance_ = KNOB_DRAG_DISTANCE;
  float fine_factor_ = FINE_FACTOR;
  float wheel_step_ = WHEEL_STEP;
  uint16_t detents_ = 0;
  bool dragging_ = false;
  float drag_position_ = 0.0f;
};

// Where a fader's or selector's cap sits in its control's rectangle (logical units).
struct FaderGeometry {
  weftline_core::Rect rect;
  float cap = 0.0f;  // cap height
  bool known = false;

  static FaderGeometry of(const weftline_core::Rect& rect);
  // Distance the cap's top travels over the full range; never below 1.
  float travel() const noexcept;
  // The normalised value whose cap is centred on `py`.
  float value_at(float py) const noexcept;
  bool on_cap(float value, float px, float py) const noexcept;
};

// Lets a fader drag another parameter along (the product's coupled faders). Called around every
// change of the fader's own parameter; the fader ends both gestures in one undo group.
class FaderCoupling {
 public:
  virtual ~FaderCoupling() = default;
  // A drag or a one-shot change begins.
  virtual void start(const Model& model) = 0;
  // The own value to set when `requested` is asked for.
  virtual float limit(const Model& model, float requested) const = 0;
  // The own parameter has been set: move the partner.
  virtual void follow(Edit& edit) = 0;
  // The change is over: close what `follow` opened.
  virtual void finish(Edit& edit) = 0;
};

// The cap follows the pointer one to one; pressing the track moves the cap there on release, as
// one undo step; pressing the cap changes nothing.
class ParamFader : public Binding {
 public:
  explicit ParamFader(uint32_t row, std::unique_ptr<FaderCoupling> coupling = nullptr)
      : rows_{row}, coupling_(std::move(coupling)) {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;

 private:
  // Begin, set (through the coupling), end: one undo step.
  void change_once(Edit& edit, float value);
  void set_own(Edit& edit, float value);

  uint32_t rows_[1];
  std::unique_ptr<FaderCoupling> coupling_;
  float fine_factor_ = FINE_FACTOR;
  float wheel_step_ = WHEEL_STEP;
  uint16_t detents_ = 0;
  FaderGeometry geometry_;
  bool dragging_ = false;
  float drag_position_ = 0.0f;
  bool jump_pending_ = false;
  float jump_target_ = 0.0f;
};

// A stepped parameter on a selector or a multi-position toggle: a press anywhere jumps to the
// position under the pointer on release; only the reset modifier resets.
class ParamSelector : public Binding {
 public:
  explicit ParamSelector(uint32_t row) : rows_{row} {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;

 private:
  uint32_t rows_[1];
  uint16_t positions_ = 0;
  FaderGeometry geometry_;
  bool dragging_ = false;
  float drag_position_ = 0.0f;
  bool jump_pending_ = false;
  float jump_target_ = 0.0f;
};

// Flips a two-way switch on each click.
class ParamToggle : public Binding {
 public:
  explicit ParamToggle(uint32_t row) : rows_{row} {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;

 private:
  uint32_t rows_[1];
};

}  // namespace weftline_model
