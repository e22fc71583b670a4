// The skinned widgets: they compose pre-rendered frames of their skin's shared sprite set, decoded
// at the device scale and placed on the control's rectangle at their logical size.
#pragma once

#include <memory>

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/skin.hpp"
#include "weftline_core/widget.hpp"

namespace weftline_core {

// With an offset (a cap with rotational symmetry): the cap frame for the angle within one period
// and frame 0 (the pointer layer) rotated by the angle. Without: a still frame 0 and a rotated
// frame 1 when there are at most two frames, else a film strip.
class SpriteKnob final : public Widget {
 public:
  SpriteKnob(std::shared_ptr<SkinRaster> sprites, float sweep, float offset)
      : sprites_(std::move(sprites)), sweep_(sweep), offset_(offset) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  std::shared_ptr<SkinRaster> sprites_;
  float sweep_;   // degrees from value 0 to value 1
  float offset_;  // the cap's period in degrees, 0 without symmetry
};

// A fader or selector: slot frame, lit track below the cap (three or four frames) and a cap frame.
// Four fader frames carry their own dimmed cap.
class SpriteFader final : public Widget {
 public:
  SpriteFader(std::shared_ptr<SkinRaster> sprites, const SlotColours& colours, bool selector)
      : sprites_(std::move(sprites)), colours_(colours), selector_(selector) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;
  bool draws_dimmed() const override;

 private:
  std::shared_ptr<SkinRaster> sprites_;
  SlotColours colours_;  // for the slot drawn by code when the skin is only a cap
  bool selector_;
};

// Toggles, buttons and radio buttons: off and on frames, or one frame per detent.
class SpriteSwitch final : public Widget {
 public:
  explicit SpriteSwitch(std::shared_ptr<SkinRaster> sprites) : sprites_(std::move(sprites)) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  std::shared_ptr<SkinRaster> sprites_;
};

// Page tabs: unselected and selected frames, or four frames off, on, off-selected, on-selected.
class SpriteTab final : public Widget {
 public:
  explicit SpriteTab(std::shared_ptr<SkinRaster> sprites) : sprites_(std::move(sprites)) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  std::shared_ptr<SkinRaster> sprites_;
};

// Frame choices, exposed for tests of their edge cases.
namespace sprite_frames {
// The cap frame (1..n-1) of a symmetric knob cap and the pointer's rotation in degrees.
struct KnobFrames {
  std::size_t cap = 0;
  double degrees = 0.0;
};
KnobFrames knob(std::size_t frames, float sweep, float offset, float value);
std::size_t switch_frame(std::size_t frames, float value);
std::size_t tab_frame(std::size_t frames, float value, bool selected);
}  // namespace sprite_frames

}  // namespace weftline_core
