// What a host shows of a parameter on the controls bound to it ("clap.param-indication"): its
// mapping to a hardware controller, as a small mark in the host's colour, and its automation, as
// a ring along the control's edge. Both stay inside the control's rectangle.
#pragma once

#include <cstdint>
#include <optional>

#include "weftline_core/raster.hpp"
#include "weftline_core/widget.hpp"

namespace weftline {

struct Indication {
  enum class Automation : uint8_t { None, Present, Playing, Recording, Overriding };
  bool mapped = false;
  std::optional<weftline_core::Colour> mapping_colour;  // the host's, else our own
  Automation automation = Automation::None;
  std::optional<weftline_core::Colour> automation_colour;
  bool empty() const noexcept { return !mapped && automation == Automation::None; }
  bool operator==(const Indication&) const = default;
};

// Paints `indication` inside `rect` (logical units): the ring one unit inside the edge, the mark
// in the top right corner. Nothing for an empty indication.
void draw_indication(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
                     const weftline_core::Transform& transform, const Indication& indication);

// A control's widget with the indication of its parameter painted over it; the view owns the
// indication and damages the control when it changes.
class IndicatedWidget final : public weftline_core::Widget {
 public:
  IndicatedWidget(weftline_core::WidgetPtr inner, const Indication* indication)
      : inner_(std::move(inner)), indication_(indication) {}
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override {
    inner_->draw(pixmap, rect, transform, state);
    if (!indication_->empty()) draw_indication(pixmap, rect, transform, *indication_);
  }
  bool draws_dimmed() const override { return inner_->draws_dimmed(); }

 private:
  weftline_core::WidgetPtr inner_;
  const Indication* indication_;
};

}  // namespace weftline
