// The compositor: turns the faceplate, its controls and the pop-up layers into pixels, repainting
// only the damaged rectangles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "weftline_core/assets.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/widget.hpp"

namespace weftline_core {

// A layer drawn over the controls: panels, dialogs, tooltips.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual Rect rect() const = 0;
  virtual void draw(Pixmap& pixmap, const Transform& transform) = 0;
  // A logical rectangle the overlay covers completely, hiding the controls under it.
  virtual std::optional<Rect> opaque() const { return std::nullopt; }
};
using OverlayPtr = std::unique_ptr<Overlay>;

// A fingerprint of the damage list: equal marks mean nothing new was damaged.
struct DamageMark {
  std::size_t count = 0;
  uint64_t hash = 0;
  bool operator==(const DamageMark&) const = default;
};

class Compositor {
 public:
  // One widget per control, in control order. Scale 1, page 0 everywhere, everything damaged.
  static Compositor with_widgets(const Layout& layout, std::vector<WidgetPtr> widgets);

  // The frame: the layout's size times the scale, rounded, at least 1 x 1.
  std::pair<int32_t, int32_t> frame_size() const noexcept { return {width_, height_}; }
  float scale() const noexcept { return scale_; }
  // A new scale: every crop is cut again and the whole frame is damaged.
  void set_scale(float scale);
  void show_page(uint16_t group, uint16_t page);
  uint16_t shown_page(uint16_t group) const;

  // Adds a rectangle (clipped to the frame) unless one already damaged contains it; drops those it
  // contains.
  void damage(const PixelRect& rect);
  void damage_all();
  // Damages a control's rectangle unless an opaque overlay hides it.
  void damage_control(ControlId control);
  DamageMark damage_mark() const noexcept;
  std::span<const PixelRect> damaged() const noexcept { return damage_; }
  // Whether the next render will call the control's widget: it is shown and meets the damage.
  bool will_draw(ControlId control) const;

  void push_overlay(OverlayPtr overlay);
  void pop_overlay();
  void set_overlays(std::vector<OverlayPtr> overlays);
  void set_top(OverlayPtr top);  // null for none
  std::size_t overlay_count() const noexcept { return overlays_.size(); }

  // The text in the corner badge, or none.
  void set_badge(std::optional<std::string> text);
  // The badge's logical rectangle for a text on a faceplate of `layout_height`.
  static Rect badge_rect(std::string_view text, float layout_height);

  // Drops crops cut from store pictures that went stale, and merges damage under overlays.
  void prepare();
  // Repaints every damaged rectangle into `target` (frame-sized) and returns them; `states` holds
  // one state per control.
  std::span<const PixelRect> render(Pixmap& target, RasterSource& rasters,
                                    std::span<const ControlState> states);

 private:
  // A page group's region cut from one page's picture; no pixels when the page has no picture (the
  // faceplate shows).
  struct Crop {
    Pixmap pixels;
    std::optional<uint64_t> generation;
  };

  Compositor(const Layout& layout, std::vector<WidgetPtr> widgets);
  void rescale();
  bool shown(const Control& control) const;
  PixelRect physical(const Rect& rect) const { return rect.to_physical(scale_); }
  // The stack in order, then the top layer.
  template <typename Visit>
  void for_each_overlay(Visit&& visit) const {
    for (const OverlayPtr& o : overlays_) visit(*o);
    if (top_) visit(*top_);
  }
  void cut_crops();
  void paint(const PixelRect& extent, const Pixmap& faceplate,
             std::span<const ControlState> states);
  void paint_control(std::size_t index, const PixelRect& extent, const Transform& transform,
                     const ControlState& state);
  void paint_badge(const Transform& transform);

  const Layout* layout_;
  std::vector<WidgetPtr> widgets_;
  std::vector<PixelRect> damage_;   // no entry contains another
  std::vector<PixelRect> painted_;  // the last render's result
  Pixmap scratch_;                  // one damage rectangle with its margin
  std::vector<uint32_t> under_;     // the background under a control drawn dimmed
  std::vector<OverlayPtr> overlays_;
  OverlayPtr top_;
  std::vector<uint16_t> shown_;
  std::vector<std::optional<PixelRect>> group_rects_;
  std::vector<std::vector<EmbeddedRaster>> pages_;
  std::vector<std::vector<std::optional<Crop>>> crops_;
  std::optional<std::string> badge_;
  int32_t width_ = 1;
  int32_t height_ = 1;
  float scale_ = 1.0f;
};

}  // namespace weftline_core
