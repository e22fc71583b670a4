// The editor view as the window's view: each call that needs the editor state takes it for the
// length of the call and is skipped while an outer call holds it.
#include "weftline_host_native/editor_view.hpp"

#include <memory>
#include <utility>

#include "weftline/view.hpp"

namespace weftline_host_native {
namespace {

using EditorCell = weftline::SharedCell<weftline::EditorState>;

class SharedStateView final : public WindowView {
 public:
  SharedStateView(EditorCell editor, std::unique_ptr<weftline::EditorView> view)
      : editor_(std::move(editor)), view_(std::move(view)) {}

  void handle(const weftline_core::RawEvent& input) override {
    auto state = editor_.write();
    if (!state) return;
    view_->handle(*state, input);
    // The shape needs the state: read under the same hold as the input, not by a second one.
    const weftline_core::CursorShape shape = view_->cursor(*state);
    // A binding's "whatever the kind uses" has been resolved by the view; anything past the eight
    // system cursors shows the arrow.
    cursor_ =
        shape < weftline_core::CursorShape::KindDefault ? shape : weftline_core::CursorShape::Arrow;
  }
  void tick(double now_ms) override {
    if (auto state = editor_.write()) view_->tick(*state, now_ms);
  }
  std::span<const weftline_core::PixelRect> render(weftline_core::Pixmap& target) override {
    if (auto state = editor_.write()) return view_->render(*state, target);
    return {};
  }
  weftline_core::CursorShape cursor() const override { return cursor_; }
  void set_scale(float scale) override { view_->set_scale(scale); }
  void set_badge(std::string text) override { view_->set_badge(std::move(text)); }
  bool takes_key(const weftline_core::RawEvent& key) const override {
    return view_->takes_text() || view_->wants_key(key);
  }
  void cancel() override {
    if (auto state = editor_.write()) view_->cancel(*state);
  }
  std::pair<int32_t, int32_t> canvas_size() const override { return view_->frame_size(); }
  bool has_damage() const override { return view_->has_damage(); }

 private:
  EditorCell editor_;
  std::unique_ptr<weftline::EditorView> view_;
  weftline_core::CursorShape cursor_ = weftline_core::CursorShape::Arrow;
};

}  // namespace

ViewBuilder editor_view(EditorCell editor, RasterMaker raster) {
  return [editor = std::move(editor),
          raster = std::move(raster)]() -> weftline_model::Result<std::unique_ptr<WindowView>> {
    auto state = editor.write();
    if (!state) return weftline_model::error("editor state is busy");
    return std::unique_ptr<WindowView>(std::make_unique<SharedStateView>(
        editor, std::make_unique<weftline::EditorView>(editor, *state, raster())));
  };
}

}  // namespace weftline_host_native
