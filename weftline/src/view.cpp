// The editor view's life and its entry points from the window: construction with one widget per
// control, raw input, the timer, the cursor, the scale.
#include "weftline/view.hpp"

#include <bit>
#include <utility>

#include "weftline/dropdown.hpp"
#include "weftline/live_widgets.hpp"
#include "weftline/preset_field.hpp"
#include "weftline_core/defect.hpp"
#include "weftline_core/widget_factory.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_core::ControlId;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using Tag = weftline_core::ControlKind::Tag;

// One widget per control: the state's factory, the dropdown field, the live displays, the
// standard widget.
std::vector<weftline_core::WidgetPtr> widgets_for(
    const SharedCell<EditorState>& shared, const EditorState& state,
    weftline_core::SkinCache& skins,
    std::vector<std::pair<ControlId, EditorWidgetPtr>>& editor_widgets,
    const std::vector<Indication>& indications) {
  std::vector<weftline_core::WidgetPtr> widgets;
  const auto registered = [&](ControlId id, EditorWidgetPtr widget) {
    editor_widgets.emplace_back(id, widget);
    return std::make_unique<WidgetAdaptor>(std::move(widget));
  };
  for (const weftline_core::Control& control : state.layout().controls) {
    if (const WidgetFactory* factory = state.widget_factory(control.id)) {
      widgets.push_back(registered(control.id, (*factory)(shared)));
      continue;
    }
    switch (control.kind.tag) {
      case Tag::Scope:
        widgets.push_back(
            registered(control.id, std::make_shared<LiveScope>(state.live().scope_style)));
        break;
      case Tag::Meter:
        widgets.push_back(registered(
            control.id, std::make_shared<LiveMeter>(control.id, state.live().meter_style)));
        break;
      case Tag::Dropdown: {
        const auto params = state.controller().binding(control.id).params();
        if (params.empty()) {
          widgets.push_back(weftline_core::widget_for(control, skins));
        } else {
          widgets.push_back(std::make_unique<DropDownField>(
              dropdown::labels_of(state.model().specs()[params.front()])));
        }
        break;
      }
      case Tag::Preset:
        widgets.push_back(registered(control.id, preset_field(shared)));
        break;
      case Tag::Canvas:
        weftline_core::defect(weftline_model::fill(
            "control \"{}\" has nothing to paint it: give it a widget with EditorState::set_widget",
            control.svg_id()));
      default:
        widgets.push_back(weftline_core::widget_for(control, skins));
        break;
    }
  }
  // Every control can show what the host indicates of its parameter.
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    widgets[i] = std::make_unique<IndicatedWidget>(std::move(widgets[i]), &indications[i]);
  }
  return widgets;
}

}  // namespace

EditorView::EditorView(const SharedCell<EditorState>& shared, EditorState& state,
                       std::unique_ptr<weftline_core::RasterSource> faceplate)
    : shared_(shared),
      layout_(&state.layout()),
      indications_(state.layout().controls.size()),
      compositor_(weftline_core::Compositor::with_widgets(
          state.layout(), widgets_for(shared, state, skins_, editor_widgets_, indications_))),
      faceplate_(std::move(faceplate)),
      text_(weftline_text::ui_text()),
      colours_(state.theme()),
      states_(state.layout().controls.size()) {
  // A new view paints everything: what the log holds from before is of no interest.
  state.open_view();
  state.flush_engine();
  sync_pages(state);
  // What the host indicated before the window opened.
  for (uint32_t param = 0; param < state.model().param_count(); ++param) {
    if (state.host_ui().indication(param).empty()) continue;
    for (ControlId control : state.controls_of(param)) {
      indications_[control.value] = state.host_ui().indication(param);
    }
  }
}

EditorView::~EditorView() {
  // The state outlives the view; the log need not be kept for a reader that is gone.
  if (auto state = shared_.write()) state->close_view();
}

void EditorView::handle(EditorState& state, const RawEvent& event) {
  synced_ = false;
  now_ms_ = event.time_ms;
  state.set_now_ms(now_ms_);
  switch (event.kind) {
    case RawKind::Press:
    case RawKind::Release:
    case RawKind::Move:
      pointer_ = std::pair(event.x, event.y);
      state.set_pointer(pointer_);
      break;
    case RawKind::Leave:
      pointer_.reset();
      state.set_pointer(std::nullopt);
      break;
    default:
      break;
  }
  if ((event.kind == RawKind::DropFiles || event.kind == RawKind::DropData) &&
      state.import_drop(event)) {
    sync(state);
    return;
  }
  if (take_chord(state, event)) {
    sync(state);
    return;
  }
  if (!panels_.empty()) {
    panel_input(state, event);
    sync(state);
    return;
  }
  disarm_tip();
  recognizer_.handle(*layout_, event, pending_);
  dispatch(state);
}

void EditorView::tick(EditorState& state, double now_ms) {
  // Every opening of the editor rolls other random patches.
  if (!ticked_) state.session().random_state ^= std::bit_cast<uint64_t>(now_ms);
  now_ms_ = now_ms;
  state.set_now_ms(now_ms);
  const bool quiet = nothing_to_do(state, now_ms);
  ticked_ = true;
  if (!quiet) poll(state, now_ms);
  // This tick's own write is the last one seen.
  writes_seen_ = shared_.write_count();
  quiet_ticks_ += quiet ? 1 : 0;
}

// An idle editor ticks 60 times a second for as long as it is open: a tick that can find nothing
// stops after a few loads instead of polling everything. Whatever the state holds can only have
// changed through a write, and the view's own tick is the only write since the last one; the rest
// comes from outside (host values, telemetry, file dialogs) or from time (the dwell, the flash,
// falling meters) and is asked for directly.
bool EditorView::nothing_to_do(const EditorState& state, double now_ms) const {
  return ticked_ && synced_ && !force_sync_ && pending_.empty() && panels_.empty() &&
         shared_.write_count() == writes_seen_ + 1 && !recognizer_.dwell_due(now_ms) &&
         (!flash_ || now_ms < flash_until_ms_) && state.at_rest(now_ms);
}

void EditorView::poll(EditorState& state, double now_ms) {
  recognizer_.tick(now_ms, pending_);
  dispatch(state);
  tick_presets(state);
  if (!panels_.empty()) {
    const PanelCell top = panels_.back();
    std::optional<weftline_core::Rect> before;
    Reply reply;
    if (auto panel = top.write()) {
      before = (*panel)->rect();
      reply = (*panel)->poll(state);
    }
    if (before) apply_reply(top, *before, std::move(reply));
  }
  state.pump();
  state.update_live(now_ms);
  sync(state);
}

weftline_core::CursorShape EditorView::cursor(const EditorState& state) const {
  using weftline_core::CursorShape;
  if (!panels_.empty()) {
    const auto panel = panels_.back().read();
    if (!panel || !pointer_) return CursorShape::Arrow;
    const auto [x, y] = *pointer_;
    return (*panel)->rect().contains(x, y) ? (*panel)->cursor(x, y) : CursorShape::Arrow;
  }
  const auto control = recognizer_.active() ? recognizer_.active() : recognizer_.hover();
  return control ? state.cursor(*control) : CursorShape::Arrow;
}

void EditorView::set_scale(float scale) {
  synced_ = false;
  compositor_.set_scale(scale);
  // The pointer is somewhere else on a resized window: the tooltip waits for a new dwell.
  tip_.reset();
  tip_armed_.reset();
  compositor_.set_top(nullptr);
}

bool EditorView::takes_text() const {
  if (panels_.empty()) return false;
  const auto panel = panels_.back().read();
  return panel && (*panel)->takes_text();
}

namespace {

enum class Chord { None, Undo, Redo };

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Command stands for Control).
Chord chord_of(const RawEvent& event) {
  const weftline_core::Modifiers& m = event.modifiers;
  if (event.kind != RawKind::Key || !(m.control || m.command) || m.alt ||
      event.key.tag != weftline_core::Key::Tag::Char) {
    return Chord::None;
  }
  const char32_t c = event.key.ch;
  if (c == U'z' || c == U'Z') return m.shift ? Chord::Redo : Chord::Undo;
  if ((c == U'y' || c == U'Y') && !m.shift) return Chord::Redo;
  return Chord::None;
}

}  // namespace

bool EditorView::wants_key(const RawEvent& event) const {
  if (event.kind != RawKind::Key) return false;
  if (panels_.empty()) return chord_of(event) != Chord::None;
  const auto panel = panels_.back().read();
  if (!panel) return true;  // busy: a re-entered call; the key is the panel's all the same
  return (*panel)->takes_text() || (*panel)->wants_key(event.key) || chord_of(event) != Chord::None;
}

bool EditorView::take_chord(EditorState& state, const RawEvent& event) {
  const Chord chord = chord_of(event);
  if (chord == Chord::None || takes_text()) return false;
  if (event.pressed) {
    if (chord == Chord::Undo) {
      state.undo();
    } else {
      state.redo();
    }
  }
  return true;
}

void EditorView::cancel(EditorState& state) {
  synced_ = false;
  recognizer_.cancel(pending_);
  dispatch(state);
}

void EditorView::disarm_tip() {
  if (tip_armed_) {
    tip_armed_.reset();
    force_sync_ = true;
  }
}

}  // namespace weftline
