// Choosing a control's widget: the skinned widget for its skin, else the code-drawn one of its
// kind.
#pragma once

#include "weftline_core/layout.hpp"
#include "weftline_core/skin.hpp"
#include "weftline_core/widget.hpp"

namespace weftline_core {

// The code-drawn widget of a kind, in the palette's colours.
WidgetPtr default_widget(const ControlKind& kind);

// The skinned widget for a control with a skin (its sprite set shared through `skins`), else
// default_widget of its kind.
WidgetPtr widget_for(const Control& control, SkinCache& skins);

}  // namespace weftline_core
