// The editor state's side of the controls: events through the bindings, what each control shows,
// tabs, and the factories for panels and custom widgets.
#include <algorithm>

#include "weftline/editor.hpp"

namespace weftline {
namespace {

using weftline_core::ControlId;
using Tag = weftline_core::ControlKind::Tag;

// Removing the old entry first keeps one factory per control, so the last one set wins.
template <class Factory>
void replace(std::vector<std::pair<ControlId, Factory>>& list, ControlId control, Factory factory) {
  std::erase_if(list, [&](const auto& pair) { return pair.first == control; });
  list.emplace_back(control, std::move(factory));
}

// The pointer leads into the list, so it's good only until the next replace() on that list.
template <class Factory>
const Factory* find(const std::vector<std::pair<ControlId, Factory>>& list, ControlId control) {
  for (const auto& [id, factory] : list) {
    if (id == control) return &factory;
  }
  return nullptr;
}

}  // namespace

// The flush follows at once, so values changed by the event don't wait for another call.
void EditorState::handle_control(ControlId control, const weftline_core::ControlEvent& event) {
  controller_.handle_control(model(), control, event);
  flush_engine();
}

// The checks turn a missing control, a control that isn't a tab, an unknown group or a slot
// without a page into false, where show_page() would raise a defect. True is also returned when
// the page was already showing.
bool EditorState::show_tab(ControlId control) {
  if (control.value >= layout_->controls.size()) return false;
  const weftline_core::ControlKind& kind = layout_->controls[control.value].kind;
  if (kind.tag != Tag::Tab) return false;
  const auto group = layout_->page_group(kind.group);
  if (!group || kind.slot >= layout_->groups[*group].page_count()) return false;
  show_page(*group, kind.slot);
  return true;
}

weftline_core::ControlState EditorState::display(ControlId control) const {
  if (control.value >= layout_->controls.size()) return {};
  weftline_core::ControlState state = controller_.binding(control).display(model());
  const weftline_core::ControlKind& kind = layout_->controls[control.value].kind;
  // Whether a tab is selected depends on the page in pages_, so it overrides what the binding
  // reported.
  if (kind.tag == Tag::Tab) {
    const auto group = layout_->page_group(kind.group);
    // && binds tighter than ?:, so an unknown group gives 0 without indexing pages_.
    state.selected = group && pages_[*group] == kind.slot ? 1 : 0;
  }
  return state;
}

weftline_core::CursorShape EditorState::cursor(ControlId control) const {
  if (control.value >= layout_->controls.size()) return weftline_core::CursorShape::Arrow;
  return weftline_core::resolve_cursor(controller_.binding(control).cursor(),
                                       layout_->controls[control.value].kind.tag);
}

void EditorState::set_panel(ControlId control, PanelFactory factory) {
  replace(panel_factories_, control, std::move(factory));
}

void EditorState::set_widget(ControlId control, WidgetFactory factory) {
  replace(widget_factories_, control, std::move(factory));
}

// Null when no factory was set for the control.
const PanelFactory* EditorState::panel_factory(ControlId control) const {
  return find(panel_factories_, control);
}

const WidgetFactory* EditorState::widget_factory(ControlId control) const {
  return find(widget_factories_, control);
}

}  // namespace weftline
