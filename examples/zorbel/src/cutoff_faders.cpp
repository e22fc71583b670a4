// The coupled cutoff faders: with Fix on the pair moves as one, keeping its distance; with Stop on
// the high-pass never rises above the low-pass.
#include <algorithm>
#include <cmath>

#include "zorbel/bindings.hpp"
#include "zorbel/params.hpp"

namespace zorbel {
namespace {

bool on(const weftline_model::Model& model, uint32_t r) { return model.value(r) >= 0.5f; }

}  // namespace

void CutoffCoupling::start(const weftline_model::Model& model) {
  offset_ = model.value(partner_) - model.value(own_);
  // A value that is not a number (only a broken host can store one) keeps no distance: the pair
  // then meets, rather than carrying the NaN across.
  if (!std::isfinite(offset_)) offset_ = 0.0f;
}

float CutoffCoupling::limit(const weftline_model::Model& model, float requested) const {
  if (!on(model, row::FIX)) return requested;
  const auto& own = model.specs()[own_];
  const auto& partner = model.specs()[partner_];
  const float lo = std::max(own.min, partner.min - offset_);
  const float hi = std::min(own.max, partner.max - offset_);
  if (!(lo <= hi)) return model.value(own_);  // no room to move together
  return std::clamp(requested, lo, hi);
}

void CutoffCoupling::follow(weftline_model::Edit& edit) {
  const weftline_model::Model& model = edit.model();
  const float v = model.value(own_);
  const float partner = model.value(partner_);
  float target = partner;
  if (on(model, row::FIX)) {
    target = v + offset_;
  } else if (on(model, row::STOP)) {
    const bool crossed = high_pass_side_ ? !(partner >= v) : !(partner <= v);  // NaN: crossed
    if (crossed) target = v;
  } else {
    return;
  }
  if (target == partner) return;
  if (!partner_open_) {
    edit.begin(partner_);
    partner_open_ = true;
  }
  edit.set(partner_, target);
}

void CutoffCoupling::finish(weftline_model::Edit& edit) {
  if (partner_open_) edit.end(partner_);
  partner_open_ = false;
}

}  // namespace zorbel
