// Keeping the view in step with the editor state: damage from the model's log, pages, pointer
// flags, live widgets, panels and the tooltip; and rendering what is damaged.
#include <functional>

#include "weftline/view.hpp"

namespace weftline {
namespace {

using weftline_core::ControlId;
using Tag = weftline_core::ControlKind::Tag;

uint8_t flag(const std::optional<ControlId>& which, ControlId control) {
  return which && *which == control ? 1 : 0;
}

}  // namespace

// Panels speak in logical units, the compositor in physical pixels.
void EditorView::damage_rect(const weftline_core::Rect& rect) {
  compositor_.damage(rect.to_physical(compositor_.scale()));
}

// Turns changes into damage and paints nothing; render does that. synced_ is set at the very end,
// so whatever changed on the way counts as seen.
void EditorView::sync(EditorState& state) {
  note_flash(state);
  if (state.take_refresh_all()) compositor_.damage_all();
  if (state.theme() != colours_) {
    colours_ = state.theme();
    show_panels();
    compositor_.damage_all();
  }
  if (std::optional<uint64_t>& position = state.view_position()) {
    for (const weftline_model::ModelEvent& event : state.model().log().read(*position)) {
      for (ControlId control : state.controls_of(event.param)) compositor_.damage_control(control);
    }
  } else {
    state.open_view();  // a view that lost its place starts over from the current values
  }
  state.flush_engine();  // compacts the log up to what both readers have read
  sync_indications(state);
  if (state.take_pages_changed()) sync_pages(state);
  sync_pointer_flags();
  for (const auto& [control, widget] : editor_widgets_) {
    if (widget->update(state)) compositor_.damage_control(control);
  }
  // Every open panel is updated, not just the top one. Replies other than Redraw and Damage have
  // no effect here: an update cannot open or close a panel.
  for (const PanelCell& cell : panels_) {
    Reply reply;
    if (auto panel = cell.write()) {
      reply = (*panel)->update(state);
      if (reply.kind() == Reply::Kind::Redraw) damage_rect((*panel)->rect());
    }
    if (reply.kind() == Reply::Kind::Damage) {
      for (const weftline_core::Rect& r : reply.rects()) damage_rect(r);
    }
  }
  sync_tip(state);
  synced_ = true;
}

// A control shows the indication of its parameter; only the controls whose changed repaint.
void EditorView::sync_indications(EditorState& state) {
  for (const uint32_t param : state.host_ui().take_indicated()) {
    for (ControlId control : state.controls_of(param)) {
      // The widgets hold pointers into indications_, so entries are overwritten in place and the
      // vector must not be resized.
      indications_[control.value] = state.host_ui().indication(param);
      compositor_.damage_control(control);
    }
  }
}

// hover_, active_ and focus_ hold what was last drawn. A hover going from one control to another
// damages both, the first to lose the mark and the second to gain it.
void EditorView::sync_pointer_flags() {
  const auto repaint = [&](std::optional<ControlId>& drawn, std::optional<ControlId> now) {
    if (drawn == now) return;
    if (drawn) compositor_.damage_control(*drawn);
    if (now) compositor_.damage_control(*now);
    drawn = now;
  };
  repaint(hover_, recognizer_.hover());
  repaint(active_, recognizer_.active());
  repaint(focus_, recognizer_.focus());
}

void EditorView::sync_tip(EditorState& state) {
  std::optional<TipRecord> wanted;
  if (panels_.empty()) {
    // The pinned control of a drag comes first; an armed one counts only while the pointer is
    // still on it.
    std::optional<ControlId> control = tip_pinned_;
    if (!control && tip_armed_ && recognizer_.hover() == tip_armed_) control = tip_armed_;
    if (control) {
      if (auto text = state.describe(*control)) {
        // The scale is part of the record, so a tooltip is made anew when it changes.
        wanted = TipRecord{std::move(*text), *control, compositor_.scale()};
      }
    }
  }
  if (wanted == tip_) return;
  tip_ = std::move(wanted);
  show_tip();
}

void EditorView::sync_pages(EditorState& state) {
  const std::span<const uint16_t> pages = state.pages();
  for (std::size_t g = 0; g < pages.size(); ++g) {
    const auto group = static_cast<uint16_t>(g);
    // Groups already on their page are skipped, so a switch in one group repaints the tabs of that
    // group alone.
    if (compositor_.shown_page(group) == pages[g]) continue;
    compositor_.show_page(group, pages[g]);
    for (const weftline_core::Control& control : layout_->controls) {
      if (control.kind.tag == Tag::Tab && control.kind.group == layout_->groups[g].name) {
        compositor_.damage_control(control.id);
      }
    }
  }
  // Outside the loop, so the recognizer learns the pages even when the compositor already shows
  // them.
  recognizer_.set_shown_pages(*layout_, pages);
}

// Looks at the change flags without taking them: they must still be set when sync comes to take
// them.
bool EditorView::needs_sync(const EditorState& state) const {
  return !synced_ || force_sync_ || state.pages_changed() || state.host_ui().indications_changed() ||
         state.theme() != colours_ ||
         state.session().flash != flash_ ||
         (state.view_position() && *state.view_position() != state.model().log().end());
}

std::span<const weftline_core::PixelRect> EditorView::render(EditorState& state,
                                                             weftline_core::Pixmap& target) {
  // Sync comes first because it adds damage that the drawing below has to include.
  if (needs_sync(state)) sync(state);
  compositor_.prepare();
  for (const weftline_core::Control& control : layout_->controls) {
    // Controls that are not drawn keep their old entry in states_, which saves asking the state
    // for each.
    if (!compositor_.will_draw(control.id)) continue;
    weftline_core::ControlState s = state.display(control.id);
    s.hover = flag(hover_, control.id);
    s.active = flag(active_, control.id);
    s.focus = flag(focus_, control.id);
    states_[control.id.value] = s;
  }
  std::span<const weftline_core::PixelRect> painted;
  // The colours are in force for the length of the call, so all drawing has to happen inside it.
  theme::with(colours_, [&] { painted = compositor_.render(target, *faceplate_, states_); });
  return painted;
}

}  // namespace weftline
