// Confirm: a one-line question with Cancel and a confirming button.
#include "weftline/dialog.hpp"

#include <utility>

#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

constexpr float BUTTON_W = 72.0f;
constexpr float BUTTON_H = 22.0f;
constexpr float BUTTON_MARGIN = 10.0f;  // from the dialog's right and bottom edges
constexpr float BUTTON_GAP = 6.0f;
constexpr float MARGIN = 10.0f;  // the message's inset
constexpr float MESSAGE_H = 18.0f;

}  // namespace

// Places both buttons from the bottom right corner. In a dialog at 0, 0 of 200 by 80, y is 80 - 10
// - 22 = 48, the primary button starts at 200 - 10 - 72 = 118 and Cancel at 118 - 6 - 72 = 40.
// Below a width of 170 Cancel no longer keeps the margin on the left.
DialogButtons DialogButtons::of(const Rect& d) {
  const float y = d.y + d.h - BUTTON_MARGIN - BUTTON_H;
  const float primary_x = d.x + d.w - BUTTON_MARGIN - BUTTON_W;
  return {{primary_x - BUTTON_GAP - BUTTON_W, y, BUTTON_W, BUTTON_H},
          {primary_x, y, BUTTON_W, BUTTON_H}};
}

DialogButton DialogButtons::at(float x, float y) const {
  if (cancel.contains(x, y)) return DialogButton::Cancel;
  if (primary.contains(x, y)) return DialogButton::Primary;
  return DialogButton::None;
}

// Damages only the buttons whose look changes: going from Cancel straight to the primary button
// gives two rectangles, entering one from outside gives one, and no change gives an empty reply.
Reply DialogButtons::hover_change(DialogButton before, DialogButton now) const {
  if (now == before) return {};
  std::vector<Rect> changed;
  for (DialogButton b : {before, now}) {
    if (b == DialogButton::Cancel) changed.push_back(cancel);
    if (b == DialogButton::Primary) changed.push_back(primary);
  }
  return Reply::damage(std::move(changed));
}

Confirm::Confirm(const Rect& rect, std::string message, std::string confirm_label,
                 OnConfirm on_confirm)
    : rect_(rect),
      message_(std::move(message)),
      confirm_label_(std::move(confirm_label)),
      on_confirm_(std::move(on_confirm)),
      ui_(weftline_text::ui_text()) {}

// Uses the same layout as input(), so the hand appears exactly where a press acts on a button.
weftline_core::CursorShape Confirm::cursor(float x, float y) const {
  return DialogButtons::of(rect_).at(x, y) == DialogButton::None ? weftline_core::CursorShape::Arrow
                                                                 : weftline_core::CursorShape::Hand;
}

Reply Confirm::input(const RawEvent& event, EditorState& state) {
  const DialogButtons buttons = DialogButtons::of(rect_);
  // The callback's reply becomes the dialog's own, so the callback decides what follows; without a
  // callback, confirming just closes.
  const auto confirm = [&] { return on_confirm_ ? on_confirm_(state) : Reply::close(); };
  switch (event.kind) {
    case RawKind::Press:
      switch (buttons.at(event.x, event.y)) {
        case DialogButton::Cancel:
          return Reply::close();
        case DialogButton::Primary:
          return confirm();
        case DialogButton::None:
          // A press beside the buttons doesn't dismiss the question.
          return Reply::redraw();
      }
      // Each button value returns above, so this is reached only by a value outside the enum.
      return {};
    case RawKind::Move: {
      const DialogButton now = buttons.at(event.x, event.y);
      // The exchange stores the new hover and hands over the old one, so hover_change() sees both
      // and draw() later finds the new one in hovered_.
      return buttons.hover_change(std::exchange(hovered_, now), now);
    }
    case RawKind::Key:
      // Only the press of Enter counts, so its release can't confirm a second time. Other keys,
      // Escape among them, get an empty reply here.
      if (event.pressed && event.key == weftline_core::Key::of(weftline_core::Key::Named::Enter)) {
        return confirm();
      }
      return {};
    default:
      return {};
  }
}

void Confirm::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  const float s = scale_of(transform);
  fill_rounded(pixmap, transform, rect_, t[ThemeColour::Background]);
  // Dividing by the scale keeps the outline one pixel wide: at scale 2 it is 0.5 units.
  outline_in(pixmap, transform, rect_, t[ThemeColour::Outline], 1.0f / s);
  label(pixmap, transform, ui_, message_,
        {rect_.x + MARGIN, rect_.y + MARGIN, rect_.w - 2 * MARGIN, MESSAGE_H}, rect_.x + MARGIN,
        t[ThemeColour::Text]);
  const DialogButtons buttons = DialogButtons::of(rect_);
  button(pixmap, transform, ui_, "Cancel", buttons.cancel, hovered_ == DialogButton::Cancel, false);
  button(pixmap, transform, ui_, confirm_label_, buttons.primary, hovered_ == DialogButton::Primary,
         true);
}

}  // namespace weftline
