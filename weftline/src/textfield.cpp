// Editing, hit-testing, scrolling and drawing of the one-line text field.
#include "weftline/textfield.hpp"

#include <cmath>
#include <utility>

#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"
#include "weftline_core/utf8.hpp"

namespace weftline {

using weftline_core::Key;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

constexpr float PAD = 6.0f;       // text inset from the field's left edge; caret margin each side
constexpr float BAND_PAD = 5.0f;  // the visible band of text ends this far inside the edges
// Below this difference a new scale is the same scale: no re-scroll for float noise.
constexpr float SCALE_EPSILON = 1.1920929e-7f;

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

// The initial text goes through set_text(), so it obeys the length limit and starts out fully
// selected.
TextField::TextField(const Rect& rect, std::string_view initial, OnEnter on_enter)
    : rect_(rect), on_enter_(std::move(on_enter)), ui_(weftline_text::ui_text()) {
  set_text(initial);
}

void TextField::set_text(std::string_view text) {
  chars_.clear();
  std::size_t pos = 0;
  // The limit counts characters, not bytes; next_char moves pos past each one it decodes, and text
  // beyond MAX_CHARS is dropped.
  while (pos < text.size() && chars_.size() < MAX_CHARS) {
    chars_ += weftline_core::next_char(text, pos);
  }
  caret_ = chars_.size();
  // Anchor at the start and caret at the end select everything, so the first character typed
  // replaces the text.
  anchor_ = 0;
  scroll_ = 0.0f;
}

std::string TextField::text() const { return weftline_core::to_utf8(chars_); }

// Distance from the start of the text to the caret position before character index, at the scale
// last drawn. Scroll and padding are not in it. An index past the end counts as the end.
float TextField::x_of(std::size_t index) const {
  index = std::min(index, chars_.size());
  if (index == 0) return 0.0f;
  return text_width(ui_, weftline_core::to_utf8(std::u32string_view(chars_).substr(0, index)),
                    scale_);
}

// Afterwards caret and anchor meet where the selection began. The return value tells Backspace and
// Delete whether they still have a single character to remove.
bool TextField::delete_selection() {
  if (caret_ == anchor_) return false;
  const std::size_t start = selection_start();
  chars_.erase(start, selection_end() - start);
  caret_ = anchor_ = start;
  return true;
}

bool TextField::insert(char32_t character) {
  if (is_control(character) || !weftline_core::is_scalar_value(character)) return false;
  // A full field still accepts a character when there is a selection, because deleting that makes
  // room first.
  if (caret_ == anchor_ && chars_.size() >= MAX_CHARS) return false;
  delete_selection();
  chars_.insert(caret_, 1, character);
  caret_ = anchor_ = caret_ + 1;
  return true;
}

std::size_t TextField::hit(float x) const {
  const float target = x - (rect_.x + PAD) + scroll_;
  std::size_t best = 0;
  float best_distance = INFINITY;
  // Runs one past the last character, since the caret can also stand after it. On a tie the
  // earlier position stays, as only a smaller distance replaces it.
  for (std::size_t i = 0; i <= chars_.size(); ++i) {
    const float distance = std::fabs(x_of(i) - target);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Scrolls just far enough to bring the caret into view. With 100 visible, scroll 0 and the caret
// at 130, the scroll becomes 30.
void TextField::keep_caret_visible() {
  const float visible = rect_.w - 2 * PAD;
  const float cx = x_of(caret_);
  if (scroll_ > cx) {
    scroll_ = cx;
  } else if (cx > scroll_ + visible) {
    scroll_ = cx - visible;
  }
  // After a deletion the text may end short of the old scroll; this pulls it back so no empty
  // space is left on the right, and gives 0 for a text that fits.
  scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, x_of(chars_.size()) - visible));
}

Reply TextField::input(const RawEvent& event, EditorState& state) {
  switch (event.kind) {
    case RawKind::Press:
      caret_ = hit(event.x);
      // With Shift the anchor stays, so the press extends the selection; without it the selection
      // collapses to the caret.
      if (!event.modifiers.shift) anchor_ = caret_;
      dragging_ = true;
      return Reply::redraw();
    case RawKind::Release:
      dragging_ = false;
      return {};
    case RawKind::Move:
      if (!dragging_) return {};
      caret_ = hit(event.x);
      // Dragging past an edge scrolls the text along, which brings further characters within reach
      // of hit().
      keep_caret_visible();
      return Reply::damage({rect_});
    case RawKind::Key:
      return event.pressed ? key(event, state) : Reply{};
    default:
      return {};
  }
}

Reply TextField::key(const RawEvent& event, EditorState& state) {
  const bool shift = event.modifiers.shift;
  // Taken before any change. The branches below use it only while the text still has this length.
  const std::size_t count = chars_.size();
  const Key& k = event.key;
  if (k.tag == Key::Tag::Char) {
    if (event.modifiers.command || event.modifiers.control) {
      // Command with A selects all; other combinations with command or control are left alone and
      // not typed as text.
      if (!(event.modifiers.command && (k.ch == U'a' || k.ch == U'A'))) return {};
      anchor_ = 0;
      caret_ = count;
    } else {
      insert(k.ch);
    }
  } else if (k.tag == Key::Tag::Named) {
    switch (k.named) {
      case Key::Named::Enter:
        return on_enter_ ? on_enter_(text(), state) : Reply{};
      case Key::Named::Backspace:
        if (!delete_selection() && caret_ > 0) {
          chars_.erase(caret_ - 1, 1);
          caret_ = anchor_ = caret_ - 1;
        }
        break;
      case Key::Named::Delete:
        if (!delete_selection() && caret_ < count) chars_.erase(caret_, 1);
        break;
      case Key::Named::ArrowLeft:
        if (caret_ != anchor_ && !shift) {
          // Without Shift, an arrow key on a selection drops it and goes to its edge, without a
          // further step.
          caret_ = anchor_ = selection_start();
        } else {
          caret_ = caret_ > 0 ? caret_ - 1 : 0;
          if (!shift) anchor_ = caret_;
        }
        break;
      case Key::Named::ArrowRight:
        if (caret_ != anchor_ && !shift) {
          caret_ = anchor_ = selection_end();
        } else {
          caret_ = std::min(caret_ + 1, count);
          if (!shift) anchor_ = caret_;
        }
        break;
      case Key::Named::ArrowUp:
      case Key::Named::Home:
        caret_ = 0;
        if (!shift) anchor_ = 0;
        break;
      case Key::Named::ArrowDown:
      case Key::Named::End:
        caret_ = count;
        if (!shift) anchor_ = caret_;
        break;
      default:
        return {};
    }
  } else {
    return {};
  }
  keep_caret_visible();
  return Reply::redraw();
}

void TextField::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const float s = scale_of(transform);
  // Widths are measured at the drawing scale, so a new scale moves the caret's x and the scroll
  // must be worked out again before anything is placed.
  if (std::fabs(s - scale_) > SCALE_EPSILON) {
    scale_ = s;
    keep_caret_visible();
  }
  const Theme& t = theme::current();
  fill_frame(pixmap, transform, rect_);

  const float x0 = rect_.x + PAD - scroll_;
  const float band_left = rect_.x + BAND_PAD;
  const float band_right = rect_.x + rect_.w - BAND_PAD;
  const auto metrics = ui_.face->line_metrics(PANEL_TEXT_SIZE);
  const float line_h = metrics.ascent - metrics.descent;
  const float line_top = rect_.y + rect_.h / 2 - line_h / 2;

  if (caret_ != anchor_) {
    const float from = std::clamp(x0 + x_of(selection_start()), band_left, band_right);
    const float to = std::clamp(x0 + x_of(selection_end()), band_left, band_right);
    // A selection scrolled wholly out of the band has both ends clamped to the same edge, and
    // nothing is filled.
    if (to > from)
      fill(pixmap, transform, {from, line_top, to - from, line_h}, t[ThemeColour::Selected]);
  }
  const Rect clip{band_left, rect_.y, band_right - band_left, rect_.h};
  draw_text(pixmap, transform, ui_, text(), x0, line_top + metrics.ascent, t[ThemeColour::Text],
            clip);

  // Snaps the caret to whole device pixels and makes it one pixel wide. At scale 2, x = 10.3
  // becomes round(20.6) / 2 = 10.5.
  const float caret_x = std::round((x0 + x_of(caret_)) * s) / s;
  if (caret_x >= band_left && caret_x <= band_right) {
    fill(pixmap, transform, {caret_x, line_top, 1.0f / s, line_h}, t[ThemeColour::Text]);
  }
  stroke_frame(pixmap, transform, rect_);
}

}  // namespace weftline
