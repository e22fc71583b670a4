// The editor view the window shows until the real one exists.
#include "weftline_clap/stand_in_view.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace weftline_clap {
namespace {

using weftline_core::PixelRect;

// Draws the editor as one filled box per layout control, brighter for a higher parameter value,
// and repaints just what changed. sync turns parameter events from the model's log into rectangles
// in damage_; tick runs it so that has_damage can answer before a frame is drawn. render runs it
// again, moves the rectangles to painted_, redraws inside each one and returns them. set_scale
// resizes the canvas and damages all of it. Input events are ignored.
constexpr weftline_core::Colour BACKGROUND = weftline_core::rgb8(28, 30, 34);

// Rectangles that merely touch do not overlap: {0, 0, 10, 10} and {10, 0, 5, 5} give x0 = x1 = 10
// and so nullopt. A returned rectangle therefore has a positive width and height.
std::optional<PixelRect> intersect(const PixelRect& a, const PixelRect& b) {
  const int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

class StandInView final : public weftline_host_native::WindowView {
 public:
  explicit StandInView(weftline::EditorState& state)
      : layout_(state.layout()), param_of_(layout_.controls.size()) {
    const std::size_t params = state.model().values().size();
    // Counts down so that the lowest parameter is written last and wins: if parameters 2 and 5
    // both drive a control, 5 is stored first and then replaced by 2.
    for (std::size_t p = params; p-- > 0;) {
      for (weftline_core::ControlId id : state.controls_of(uint32_t(p))) param_of_[id.value] = p;
    }
    state.open_view();
    set_scale(1.0f);
  }

  void handle(weftline::EditorState&, const weftline_core::RawEvent&, double) override {}
  void tick(weftline::EditorState& state, double) override { sync(state); }

  std::span<const PixelRect> render(weftline::EditorState& state,
                                    weftline_core::Pixmap& target) override {
    sync(state);
    // painted_ backs the span that render returns, so the caller may use it until the next render.
    // The clear makes damage_ certainly empty, which a move alone does not promise.
    painted_ = std::move(damage_);
    damage_.clear();
    auto cr = target.context();
    for (const PixelRect& r : painted_) {
      cairo_save(cr.get());
      cairo_rectangle(cr.get(), r.x, r.y, r.w, r.h);
      cairo_clip(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
      weftline_core::set_colour(cr.get(), BACKGROUND);
      cairo_paint(cr.get());
      for (const auto& control : layout_.controls) {
        const PixelRect box = control.rect.to_physical(scale_);
        if (!intersect(box, r)) continue;
        const float level = 0.25f + 0.6f * shown_value(state, control.id);
        weftline_core::set_colour(cr.get(), {level, level * 0.8f, level * 0.55f, 1.0f});
        cairo_rectangle(cr.get(), box.x, box.y, box.w, box.h);
        cairo_fill(cr.get());
      }
      cairo_restore(cr.get());
    }
    cr.reset();
    target.mark_dirty();
    return painted_;
  }

  uint8_t cursor(weftline::EditorState&) override { return 0; }
  // Rounds to whole pixels, at least 1 each way: a layout 333 wide at scale 1.5 gives 499.5 and so
  // 500. Damage still waiting was measured at the old scale, so one full-canvas rectangle replaces
  // it.
  void set_scale(float scale) override {
    scale_ = scale;
    width_ = std::max<int32_t>(1, int32_t(std::lround(layout_.width * scale)));
    height_ = std::max<int32_t>(1, int32_t(std::lround(layout_.height * scale)));
    damage_.assign(1, PixelRect{0, 0, width_, height_});
  }
  void set_badge(std::string text) override { badge_ = std::move(text); }
  bool takes_text() const override { return false; }
  void cancel(weftline::EditorState&) override {}  // no gestures here
  std::pair<int32_t, int32_t> canvas_size() const override { return {width_, height_}; }
  bool has_damage() const override { return !damage_.empty(); }

 private:
  float shown_value(const weftline::EditorState& state, weftline_core::ControlId control) const {
    const auto param = param_of_[control.value];
    if (!param) return 0.0f;
    const auto& spec = state.model().specs()[*param];
    return std::clamp(spec.normalize(state.model().value(uint32_t(*param))), 0.0f, 1.0f);
  }

  void sync(weftline::EditorState& state) {
    auto& position = state.view_position();
    if (!position) return;
    for (const auto& event : state.model().log().read(*position)) {
      if (event.param >= state.model().values().size()) continue;
      for (weftline_core::ControlId id : state.controls_of(event.param)) {
        const PixelRect box = layout_.controls[id.value].rect.to_physical(scale_);
        if (auto clipped = intersect(box, {0, 0, width_, height_})) damage_.push_back(*clipped);
      }
    }
  }

  // Held by reference, so the layout must outlive the view.
  const weftline_core::Layout& layout_;
  std::vector<std::optional<std::size_t>> param_of_;  // the first parameter each control shows
  float scale_ = 1.0f;
  int32_t width_ = 1;
  int32_t height_ = 1;
  std::vector<PixelRect> damage_;
  std::vector<PixelRect> painted_;
  std::string badge_;
};

}  // namespace

std::unique_ptr<weftline_host_native::WindowView> stand_in_view(weftline::EditorState& state) {
  return std::make_unique<StandInView>(state);
}

// The scale is set before canvas_size is read, so the pixmap matches the canvas, and its full
// damage makes the single render paint everything. close_view pairs with the constructor's
// open_view.
weftline_core::Pixmap stand_in_snapshot(weftline::EditorState& state, float scale) {
  StandInView view(state);
  view.set_scale(scale);
  const auto [w, h] = view.canvas_size();
  weftline_core::Pixmap pixmap(w, h);
  view.render(state, pixmap);
  state.close_view();
  return pixmap;
}

}  // namespace weftline_clap
