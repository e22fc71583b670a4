// The editor view's stack of open panels and its tooltip layer: input to the top panel, replies,
// opening and closing.
#include "weftline/tooltip.hpp"
#include "weftline/view.hpp"

namespace weftline {
namespace {

using weftline_core::RawEvent;
using weftline_core::RawKind;

bool is_escape(const RawEvent& event) {
  return event.key == weftline_core::Key::of(weftline_core::Key::Named::Escape);
}

}  // namespace

void EditorView::panel_input(EditorState& state, const RawEvent& event) {
  const PanelCell top = panels_.back();  // a handle of our own: the reply may pop the stack
  // Where the panel stands before the event: input may move or resize it, and a redraw must cover
  // the old place too.
  std::optional<weftline_core::Rect> before;
  if (auto panel = top.read()) before = (*panel)->rect();
  if (!before) return;  // the panel is busy: a re-entered call, dropped
  const bool inside = before->contains(event.x, event.y);
  switch (event.kind) {
    case RawKind::Press:
      // A press outside closes the top panel alone and goes no further: neither a panel below nor
      // the faceplate sees it.
      if (!inside) {
        apply_reply(top, *before, Reply::close());
        return;
      }
      break;
    case RawKind::Wheel:
      if (!inside) return;
      break;
    case RawKind::Key:
      // The release of Escape is swallowed as well, so the panel sees neither half of the key.
      if (is_escape(event)) {
        if (event.pressed) apply_reply(top, *before, Reply::close());
        return;
      }
      break;
    // Passed on even outside the panel, so that a drag begun inside can follow the pointer and
    // end.
    case RawKind::Release:
    case RawKind::Move:
      break;
    default:
      return;  // leaves, focus changes and drops are not the panel's
  }
  Reply reply;
  // The write handle is gone before apply_reply runs, since that reads the same panel for its new
  // rectangle.
  if (auto panel = top.write()) {
    reply = (*panel)->input(event, state);
  } else {
    return;
  }
  apply_reply(top, *before, std::move(reply));
}

void EditorView::open_panel(EditorState& state, PanelPtr panel) {
  if (!panel) return;
  // Needed for the first panel only; with one open already, handle no longer feeds the recognizer.
  // The cancel and the leave are dispatched before the push, so bindings see the drag end while
  // the stack is still empty.
  if (panels_.empty()) {
    // The faceplate loses the pointer: a drag ends, the hover goes.
    recognizer_.cancel(pending_);
    recognizer_.handle(*layout_, RawEvent::leave(now_ms_), pending_);
    dispatch(state);
    disarm_tip();
  }
  push_panel(std::move(panel));
  show_tip();
}

// panels_ and the compositor's overlays are pushed and popped together, so both hold the same
// panels in the same order.
void EditorView::push_panel(PanelPtr panel) {
  if (!panel) return;
  synced_ = false;
  PanelCell cell(std::move(panel));
  const bool backdrop =
      colours_.colours[static_cast<std::size_t>(ThemeColour::Background)].a == 255;
  compositor_.push_overlay(std::make_unique<Drawn>(cell, backdrop));
  panels_.push_back(std::move(cell));
  tip_.reset();
  tip_pinned_.reset();
}

void EditorView::pop_panel() {
  if (panels_.empty()) return;
  synced_ = false;
  panels_.pop_back();
  tip_.reset();
  compositor_.pop_overlay();
  compositor_.set_top(nullptr);
}

// Close and Replace pop the back of the stack, so the panel passed in has to be the top one.
void EditorView::apply_reply(const PanelCell& panel, const weftline_core::Rect& before,
                             Reply reply) {
  const auto rect_now = [&] {
    const auto p = panel.read();
    return p ? (*p)->rect() : before;
  };
  switch (reply.kind()) {
    case Reply::Kind::Nothing:
      break;
    case Reply::Kind::Damage:
      for (const weftline_core::Rect& r : reply.rects()) damage_rect(r);
      break;
    case Reply::Kind::Redraw:
      damage_rect(before);
      damage_rect(rect_now());
      break;
    case Reply::Kind::Close:
      pop_panel();
      break;
    case Reply::Kind::Push:
      damage_rect(rect_now());
      push_panel(reply.take_panel());
      break;
    case Reply::Kind::Replace:
      // Popped first, so the depth stays the same and closing the new panel returns to what lay
      // under the old one.
      pop_panel();
      push_panel(reply.take_panel());
      break;
  }
}

// Makes each overlay anew from its cell after a theme change, because the backdrop flag depends on
// the background's alpha and is handed over when a Drawn is made. The panels themselves are kept.
void EditorView::show_panels() {
  std::vector<weftline_core::OverlayPtr> overlays;
  const bool backdrop =
      colours_.colours[static_cast<std::size_t>(ThemeColour::Background)].a == 255;
  for (const PanelCell& cell : panels_) overlays.push_back(std::make_unique<Drawn>(cell, backdrop));
  compositor_.set_overlays(std::move(overlays));
}

void EditorView::show_tip() {
  if (!tip_) {
    compositor_.set_top(nullptr);
    return;
  }
  const weftline_core::Rect anchor = layout_->controls[tip_->control.value].rect;
  compositor_.set_top(std::make_unique<Tip>(tip_->text, anchor, text_, layout_->width,
                                            layout_->height, compositor_.scale()));
}

}  // namespace weftline
