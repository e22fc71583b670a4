// The editor view as the window drives it.
#include <memory>
#include <utility>

#include "weftline/view.hpp"
#include "weftline_host_native/view.hpp"

namespace weftline_host_native {
namespace {

// Adapts a weftline::EditorView to the WindowView interface, so a window can drive it through the
// base class alone. The adapter owns the view and forwards to it, while the editor state stays
// with the caller and is passed in by the calls that need it. Only the cursor result is converted
// on the way. The builder returned by editor_view creates the view and its adapter together.
class EditorViewWindow final : public WindowView {
 public:
  explicit EditorViewWindow(std::unique_ptr<weftline::EditorView> view) : view_(std::move(view)) {}

  void handle(weftline::EditorState& state, const weftline_core::RawEvent& input, double) override {
    view_->handle(state, input);  // the event carries its own time
  }
  void tick(weftline::EditorState& state, double now_ms) override { view_->tick(state, now_ms); }
  std::span<const weftline_core::PixelRect> render(weftline::EditorState& state,
                                                   weftline_core::Pixmap& target) override {
    return view_->render(state, target);
  }
  uint8_t cursor(weftline::EditorState& state) override {
    // The comparison is strict, so KindDefault itself also becomes 0.
    const weftline_core::CursorShape shape = view_->cursor(state);
    // A binding's "whatever the kind uses" has been resolved by the view; anything past the eight
    // system cursors shows the arrow.
    return shape < weftline_core::CursorShape::KindDefault ? uint8_t(shape) : 0;
  }
  void set_scale(float scale) override { view_->set_scale(scale); }
  void set_badge(std::string text) override { view_->set_badge(std::move(text)); }
  bool takes_text() const override { return view_->takes_text(); }
  bool wants_key(const weftline_core::RawEvent& key) const override {
    return view_->wants_key(key);
  }
  void cancel(weftline::EditorState& state) override { view_->cancel(state); }
  // This depends on the scale, so set_scale has to come first when a canvas is sized from it.
  std::pair<int32_t, int32_t> canvas_size() const override { return view_->frame_size(); }
  bool has_damage() const override { return view_->has_damage(); }

 private:
  std::unique_ptr<weftline::EditorView> view_;
};

}  // namespace

ViewBuilder editor_view(RasterMaker raster) {
  // The builder keeps the raster maker and calls it once per build, so each view gets its own
  // result.
  return [raster = std::move(raster)](const weftline::SharedCell<weftline::EditorState>& shared,
                                      weftline::EditorState& state) {
    // Naming the base pointer here makes it the lambda's deduced return type.
    return std::unique_ptr<WindowView>(std::make_unique<EditorViewWindow>(
        std::make_unique<weftline::EditorView>(shared, state, raster())));
  };
}

}  // namespace weftline_host_native
