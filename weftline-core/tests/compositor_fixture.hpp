// A small faceplate for compositor tests: a flat faceplate, a page group of two coloured pages, a
// store-backed page group, and controls whose widgets paint solid colours and record their calls.
#pragma once

#include <array>
#include <cmath>

#include "skin_fixture.hpp"
#include "weftline_core/compositor.hpp"
#include "weftline_core/shapes.hpp"
#include "weftline_core/sprite_widgets.hpp"
#include "weftline_core/widget_factory.hpp"

namespace compositor_fixture {

using weftline_core::Control;
using weftline_core::ControlKind;
using weftline_core::ControlState;
using weftline_core::PageRef;
using weftline_core::pixel;
using weftline_core::PixelRect;
using weftline_core::Pixmap;
using weftline_core::Rect;
using weftline_core::Transform;

constexpr uint32_t PLATE = pixel(40, 50, 60, 255);
constexpr uint32_t PAGE_0 = pixel(0, 90, 0, 255);
constexpr uint32_t PAGE_1 = pixel(0, 0, 90, 255);
constexpr uint32_t PAINT = pixel(200, 100, 0, 255);
constexpr uint32_t PAINT_HIGH = pixel(250, 250, 0, 255);

// The faceplate: one flat colour at every scale.
class FlatFaceplate final : public weftline_core::RasterSource {
 public:
  std::pair<float, float> size() const override { return {842, 448}; }
  std::shared_ptr<const Pixmap> faceplate(float scale) override {
    ++calls;
    return std::make_shared<const Pixmap>(picture_fixture::filled(
        weftline_core::pixel_length(842, scale), weftline_core::pixel_length(448, scale), PLATE));
  }
  int calls = 0;
};

// Fills its control with PAINT (PAINT_HIGH from value 0.5) and remembers how it was called.
class Paint final : public weftline_core::Widget {
 public:
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override {
    ++calls;
    pixmap_size = {0, 0, pixmap.width(), pixmap.height()};
    last = transform;
    auto cr = weftline_core::widget_context(pixmap, rect, transform);
    const uint32_t c = state.value >= 0.5f ? PAINT_HIGH : PAINT;
    cairo_set_source_rgb(cr.get(), weftline_core::pixel_red(c) / 255.0,
                         weftline_core::pixel_green(c) / 255.0,
                         weftline_core::pixel_blue(c) / 255.0);
    cairo_paint(cr.get());
  }
  int calls = 0;
  PixelRect pixmap_size;
  Transform last;
};

// An overlay painting one colour over its rectangle.
class Cover final : public weftline_core::Overlay {
 public:
  Cover(Rect r, std::optional<Rect> opaque = std::nullopt, uint32_t colour = 0xffff00ffu)
      : rect_(r), opaque_(opaque), colour_(colour) {}
  Rect rect() const override { return rect_; }
  std::optional<Rect> opaque() const override { return opaque_; }
  void draw(Pixmap& pixmap, const Transform& transform) override {
    auto cr = weftline_core::widget_context(pixmap, rect_, transform);
    cairo_set_source_rgb(cr.get(), weftline_core::pixel_red(colour_) / 255.0,
                         weftline_core::pixel_green(colour_) / 255.0,
                         weftline_core::pixel_blue(colour_) / 255.0);
    cairo_paint(cr.get());
  }

 private:
  Rect rect_;
  std::optional<Rect> opaque_;
  uint32_t colour_;
};

using Tag = ControlKind::Tag;

// Controls: 0 a code-drawn knob; 1 a painted control; 2 and 3 painted controls on pages 0 and 1 of
// "fx"; 4 a fader with a four-frame skin.
struct Faceplate {
  Faceplate()
      : pages({{842, 448, PAGE_0}, {842, 448, PAGE_1}}, {1.0f}),
        store_pages({{842, 448, PAGE_0}}, {1.0f}, weftline_core::STORE_SOURCE),
        fader_skin("fader4", fader_frames()) {
    controls = {{
        {{100, 100, 29, 29}, "k", nullptr, ControlKind::of(Tag::Knob), {0}, {}},
        {{200, 100, 40, 40}, "p", nullptr, ControlKind::of(Tag::Canvas), {1}, {}},
        {{500, 300, 40, 40}, "c0", nullptr, ControlKind::of(Tag::Canvas), {2}, PageRef{0, 0}},
        {{500, 300, 40, 40}, "c1", nullptr, ControlKind::of(Tag::Canvas), {3}, PageRef{0, 1}},
        {{300, 100, 16, 84.81f}, "f", &fader_skin.skin(), ControlKind::of(Tag::Fader), {4}, {}},
    }};
    groups = {{{"fx", pages.rasters(), {400, 270, 260, 130}},
               {"store", store_pages.rasters(), {0, 0, 100, 50}}}};
    layout = {controls, groups, 842, 448};
  }
  static std::vector<skin_fixture::FrameSpec> fader_frames() {
    auto specs = skin_fixture::strip(4, 16, 84.81f);
    specs[2].h = specs[3].h = 9.6f;
    return specs;
  }

  // The compositor with Paint widgets for the canvases (kept in `paints`).
  weftline_core::Compositor compositor() {
    std::vector<weftline_core::WidgetPtr> widgets;
    paints.clear();
    for (const Control& c : controls) {
      if (c.kind.tag == Tag::Canvas) {
        auto p = std::make_unique<Paint>();
        paints.push_back(p.get());
        widgets.push_back(std::move(p));
      } else {
        widgets.push_back(weftline_core::widget_for(c, skins));
      }
    }
    return weftline_core::Compositor::with_widgets(layout, std::move(widgets));
  }

  skin_fixture::Pictures pages;
  skin_fixture::Pictures store_pages;
  skin_fixture::SyntheticSkin fader_skin;
  std::array<Control, 5> controls;
  std::array<weftline_core::PageGroup, 2> groups;
  weftline_core::Layout layout;
  weftline_core::SkinCache skins;
  std::vector<Paint*> paints;  // the widgets of controls 1, 2 and 3
};

}  // namespace compositor_fixture
