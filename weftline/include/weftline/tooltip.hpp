// The tooltip: one line of text in a small framed box beside a control, kept inside the editor.
#pragma once

#include <string>

#include "weftline_core/compositor.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class Tip final : public weftline_core::Overlay {
 public:
  static constexpr float TEXT_SIZE = 11.0f;
  static constexpr float GAP = 4.0f;     // between the control and the tip
  static constexpr float MARGIN = 2.0f;  // kept free at the editor's edges
  static constexpr float PAD_X = 6.0f;   // text to the tip's left and right edges
  static constexpr float PAD_Y = 3.0f;   // text to the tip's top and bottom edges

  // Below `anchor`, or above it when it would reach past the bottom of the area; centred on the
  // anchor and shifted to stay 2 units inside the area's sides.
  Tip(std::string text, const weftline_core::Rect& anchor, weftline_text::UiText text_face,
      float area_width, float area_height, float scale);

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;

  const std::string& text() const noexcept { return text_; }
  // The pen's start and the baseline.
  float text_x() const noexcept { return text_x_; }
  float baseline() const noexcept { return baseline_; }

 private:
  std::string text_;
  weftline_text::UiText face_;
  weftline_core::Rect rect_;
  float text_x_ = 0.0f;
  float baseline_ = 0.0f;
};

}  // namespace weftline
