// A knob that sets a free value, or, while its sync switch is on, steps through note divisions
// ordered by their lengths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "weftline_model/param_binding.hpp"

namespace weftline_model {

class SyncedKnob final : public Binding {
 public:
  // `lengths`: one per division, in the order of the division parameter's labels.
  SyncedKnob(uint32_t free, uint32_t division, uint32_t sync, std::vector<float> lengths);

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  std::optional<std::string> describe(const Model& model) const override;
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;

  // Division indices from the shortest to the longest.
  std::span<const uint16_t> division_order() const noexcept { return order_; }

 private:
  uint32_t division() const noexcept { return rows_[1]; }
  bool synced(const Model& model) const;
  // Position of the current division in the order.
  std::size_t rank(const Model& model) const;
  // The division at a knob position 0..1.
  float division_at(float position) const;
  float last_rank() const noexcept;

  ParamKnob knob_;      // the free value, used while sync is off
  uint32_t rows_[3];    // free, division, sync
  std::vector<float> lengths_;
  std::vector<uint16_t> order_;
  bool dragging_ = false;  // a drag over the divisions
  float drag_position_ = 0.0f;
};

}  // namespace weftline_model
