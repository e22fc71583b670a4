// The dropdown of a choice control: the faceplate field that shows the current choice, and the menu
// it opens, placed below the control (or above it where the editor has no room below).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "weftline/list.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/widget.hpp"
#include "weftline_model/param.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

// Draws a dropdown control from its state: the field shape in the theme's colours, then the label
// of the choice the normalised value stands for.
class DropDownField final : public weftline_core::Widget {
 public:
  explicit DropDownField(std::vector<std::string> labels);
  // Over the labels of a parameter (none for a continuous one).
  static std::shared_ptr<DropDownField> over(const weftline_model::ParamSpec& spec);

  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override;

 private:
  std::vector<std::string> labels_;
  weftline_text::UiText ui_;
};

namespace dropdown {

// The labels a menu over `spec` lists: a choice's labels, a toggle's two ("Off" and "On" unless it
// names its own), none for a continuous parameter.
std::vector<std::string> labels_of(const weftline_model::ParamSpec& spec);

// The list a dropdown control opens over `param`: as wide as its widest label needs, at most 12
// rows, the current choice chosen and centred. Picking an entry sets the parameter to it as one
// complete edit and closes the menu.
std::unique_ptr<List> menu(EditorState& state, weftline_core::ControlId control, uint32_t param,
                           float scale);

}  // namespace dropdown

}  // namespace weftline
