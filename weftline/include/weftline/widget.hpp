// Widgets drawn by framework or product code that read the editor state: each tick they copy what
// they show out of the state and say whether they must be repainted.
#pragma once

#include <memory>
#include <utility>

#include "weftline_core/widget.hpp"

namespace weftline {

class EditorState;

class EditorWidget {
 public:
  virtual ~EditorWidget() = default;
  // Brings the widget in step with the state; true when its control must be repainted. What it
  // shows must follow from the state alone: a tick that finds the state unchanged skips the
  // update, so a widget that animates by the clock would stand still.
  virtual bool update(EditorState& state) = 0;
  // The same contract as weftline_core::Widget::draw.
  virtual void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
                    const weftline_core::Transform& transform,
                    const weftline_core::ControlState& state) = 0;
};

using EditorWidgetPtr = std::shared_ptr<EditorWidget>;

// What the compositor holds for an editor widget: the view keeps the same widget to update it.
class WidgetAdaptor final : public weftline_core::Widget {
 public:
  explicit WidgetAdaptor(EditorWidgetPtr widget) : widget_(std::move(widget)) {}
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override {
    widget_->draw(pixmap, rect, transform, state);
  }

 private:
  EditorWidgetPtr widget_;
};

}  // namespace weftline
