// Widgets by kind and skin.
#include "weftline_core/widget_factory.hpp"

#include "weftline_core/code_widgets.hpp"
#include "weftline_core/sprite_widgets.hpp"
#include "weftline_core/telemetry.hpp"

namespace weftline_core {

// Turns a control into the widget that draws it. widget_for looks at the skin first: without one,
// default_widget picks a code-drawn widget from the kind's tag; with one, the tag picks a sprite
// widget fed from the skin cache, and kinds that have no sprite case come back to default_widget.
WidgetPtr default_widget(const ControlKind& kind) {
  using Tag = ControlKind::Tag;
  switch (kind.tag) {
    case Tag::Knob:
      return std::make_unique<Knob>();
    case Tag::Fader:
      return std::make_unique<Fader>();
    case Tag::Selector:
      return std::make_unique<Selector>();
    case Tag::Toggle:
      return std::make_unique<ToggleSwitch>();
    case Tag::Dropdown:
    case Tag::Preset:
      return std::make_unique<Field>();
    case Tag::Action:
      return std::make_unique<Push>();
    case Tag::Tab:
      return std::make_unique<Tab>();
    case Tag::Button:
    case Tag::Radio:
      return std::make_unique<Lamp>();
    case Tag::Scope:
      return std::make_unique<Scope>(ScopeStyle{});
    case Tag::Meter:
      return std::make_unique<Meter>(MeterStyle{});
    // Leaves the switch for the Blank below, which also catches a tag value that matches no case.
    case Tag::Canvas:
      break;
  }
  return std::make_unique<Blank>();
}

WidgetPtr widget_for(const Control& control, SkinCache& skins) {
  // Has to come before the switch, whose cases dereference the skin.
  if (!control.skin) return default_widget(control.kind);
  using Tag = ControlKind::Tag;
  switch (control.kind.tag) {
    case Tag::Knob:
      return std::make_unique<SpriteKnob>(skins.get(*control.skin), control.skin->sweep,
                                          control.skin->offset);
    case Tag::Fader:
      return std::make_unique<SpriteFader>(skins.get(*control.skin), SlotColours{}, false);
    case Tag::Selector:
      // Shares SpriteFader with the Fader case; the last argument alone tells the two apart.
      return std::make_unique<SpriteFader>(skins.get(*control.skin), SlotColours{}, true);
    case Tag::Toggle:
    case Tag::Button:
    case Tag::Radio:
      return std::make_unique<SpriteSwitch>(skins.get(*control.skin));
    case Tag::Tab:
      return std::make_unique<SpriteTab>(skins.get(*control.skin));
    // A skinned Dropdown, Preset, Action, Scope, Meter or Canvas is drawn as if it had no skin.
    default:
      return default_widget(control.kind);
  }
}

}  // namespace weftline_core
