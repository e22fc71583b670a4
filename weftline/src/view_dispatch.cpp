// The editor view's dispatcher: control events through the bindings, then what the bindings asked
// for (tabs, panels, preset commands, level matching).
#include <algorithm>
#include <memory>
#include <type_traits>
#include <variant>

#include "weftline/list.hpp"
#include "weftline/view.hpp"

namespace weftline {
namespace {

using weftline_core::ControlEvent;
using weftline_core::ControlId;

// The tuning menu's least width, in logical units.
constexpr float TUNING_MENU_W = 140.0f;

// Pointer moves over the faceplate: they change what is hovered but nothing else.
bool hover_only(const ControlEvent& event) {
  return std::holds_alternative<weftline_core::PointerEnter>(event) ||
         std::holds_alternative<weftline_core::PointerMove>(event) ||
         std::holds_alternative<weftline_core::PointerLeave>(event);
}

}  // namespace

// Feeds the inputs to the menus and bindings, then carries out the requests those left in the
// state, and syncs last so that one pass picks up the result of both.
void EditorView::dispatch(EditorState& state) {
  // Taken at the start, so a flag raised by disarm_tip brings a sync even when no input is
  // pending.
  const bool forced = std::exchange(force_sync_, false);
  bool dispatched = false;
  // Taken before handling: a binding's request may open a panel, which dispatches again.
  const std::vector<weftline_core::ControlInput> inputs = std::exchange(pending_, {});
  for (const weftline_core::ControlInput& input : inputs) {
    const ControlEvent& event = input.event;
    if (std::holds_alternative<weftline_core::Press>(event) ||
        std::holds_alternative<weftline_core::PointerLeave>(event)) {
      // Nothing is hidden here: the sync that follows finds no tooltip wanted and takes it down.
      tip_armed_.reset();
    } else if (std::holds_alternative<weftline_core::DragStart>(event)) {
      // A pinned tooltip stays for the length of the drag, even when the pointer slides off the
      // control.
      tip_pinned_ = input.control;
    } else if (std::holds_alternative<weftline_core::DragEnd>(event)) {
      tip_pinned_.reset();
    } else if (std::holds_alternative<weftline_core::Dwell>(event)) {
      tip_armed_ = input.control;
    }
    // A batch of nothing but hover moves asks for no sync here. handle has cleared synced_, so the
    // next tick or render draws the new hover.
    if (!hover_only(event)) dispatched = true;
    // A menu that takes the press keeps it from the binding. The tuning menu is asked first, so on
    // a preset field it wins over the host's.
    if (tuning_menu(state, input) || host_menu(state, input)) continue;
    state.handle_control(input.control, event);
  }
  // Taken out before they are applied: OpenPanel can lead through open_panel into a nested
  // dispatch, which takes requests of its own.
  const std::vector<weftline_model::Request> requests = state.take_requests();
  for (const weftline_model::Request& request : requests) apply(state, request);
  const bool log_moved = state.view_position() != state.model().log().end();
  if (dispatched || forced || log_moved || !requests.empty()) sync(state);
}

// A right click on a control with a parameter asks for the host's menu, when the host has one.
bool EditorView::host_menu(EditorState& state, const weftline_core::ControlInput& input) {
  const auto* press = std::get_if<weftline_core::Press>(&input.event);
  if (!press || press->button != weftline_core::BUTTON_SECONDARY || !state.host_ui().menus_offered()) {
    return false;
  }
  const auto params = state.controller().binding(input.control).params();
  if (params.empty()) return false;
  state.host_ui().request_menu({params.front(), press->x, press->y});
  return true;
}

bool EditorView::tuning_menu(EditorState& state, const weftline_core::ControlInput& input) {
  const auto* press = std::get_if<weftline_core::Press>(&input.event);
  if (!press || press->button != weftline_core::BUTTON_SECONDARY || !state.can_read_tunings() ||
      input.control.value >= layout_->controls.size()) {
    return false;
  }
  const weftline_core::Control& field = layout_->controls[input.control.value];
  if (field.kind.tag != weftline_core::ControlKind::Tag::Preset) return false;
  // Under the field (above it when it sits low), so the pointer's release picks nothing.
  const float h = 2.0f * List::ROW + 6.0f;
  const float w = std::max(field.rect.w, TUNING_MENU_W);
  const float below = field.rect.y + field.rect.h;
  // In a window 448 high, a field ending at 430 with h 42 would reach 472, so the menu's bottom
  // edge goes to the field's top instead.
  const float y = below + h <= static_cast<float>(layout_->height) ? below : field.rect.y - h;
  // Slid left to fit: in a window 842 wide, a field at 760 with w 140 puts the menu at 702. The
  // max below holds it at 0 when the window is narrower than the menu.
  const float x = std::min(field.rect.x, static_cast<float>(layout_->width) - w);
  auto menu = std::make_unique<List>(
      weftline_core::Rect{std::max(x, 0.0f), std::max(y, 0.0f), w, h},
      std::vector<std::string>{"Load Tuning\u2026", "Equal Temperament"},
      [](std::size_t entry, EditorState& s) {
        if (entry == 0) {
          const std::shared_ptr<weftline_presets::PresetIo> io = s.session().preset_io;
          // The chosen file is not loaded here; it comes back as a Picked event that tick_presets
          // collects.
          if (!io || !io->pick_tuning_file()) {
            s.flash_preset("No file dialog here: drop a .scl or .kbm file on the editor");
          }
        } else if (s.tuning()) {
          s.clear_tuning();
          s.flash_preset("Equal temperament");
        }
        return Reply::close();
      });
  menu->set_dim({false, !state.tuning()});
  open_panel(state, std::move(menu));
  return true;
}

void EditorView::apply(EditorState& state, const weftline_model::Request& request) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, weftline_model::OpenPanel>) {
          // No factory, or a factory that returns null, opens nothing and is not reported.
          if (const PanelFactory* factory = state.panel_factory(ControlId{r.control})) {
            if (PanelPtr panel = (*factory)(shared_)) open_panel(state, std::move(panel));
          }
        } else if constexpr (std::is_same_v<R, weftline_model::ShowTab>) {
          state.show_tab(ControlId{r.control});
        } else if constexpr (std::is_same_v<R, weftline_model::MatchLevel>) {
          state.match_level(r.meter_slot, r.param, r.target_db);
        } else {
          apply_preset(state, request);
        }
      },
      request);
}

}  // namespace weftline
