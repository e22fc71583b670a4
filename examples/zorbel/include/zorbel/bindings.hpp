// The faceplate's control bindings: one per control, the coupled cutoff faders and the tooltip
// texts of the controls that say more than their value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weftline_model/binding.hpp"
#include "weftline_model/model.hpp"
#include "weftline_model/param_binding.hpp"

namespace zorbel {

// One boxed binding per control, in control order (made from the faceplate's table).
std::vector<std::unique_ptr<weftline_model::Binding>> controls();

// Moves the other cutoff fader along: together while Fix is on, never crossing while Stop is on.
class CutoffCoupling final : public weftline_model::FaderCoupling {
 public:
  // The high-pass side pushes the low-pass up, the low-pass side pushes the high-pass down.
  CutoffCoupling(uint32_t own, uint32_t partner, bool high_pass_side)
      : own_(own), partner_(partner), high_pass_side_(high_pass_side) {}

  void start(const weftline_model::Model& model) override;
  float limit(const weftline_model::Model& model, float requested) const override;
  void follow(weftline_model::Edit& edit) override;
  void finish(weftline_model::Edit& edit) override;

 private:
  uint32_t own_;
  uint32_t partner_;
  bool high_pass_side_;
  float offset_ = 0.0f;  // partner value minus own value when the change began
  bool partner_open_ = false;
};

// Tooltip texts.
std::string vco2_text(const weftline_model::Model& model);
std::string width_text(const weftline_model::Model& model);
std::optional<std::string> repeat_text(const weftline_model::Model& model);
std::string matrix_text(const weftline_model::Model& model);
// Matrix slots that are on and can have an effect.
unsigned active_matrix_slots(const weftline_model::Model& model);

}  // namespace zorbel
