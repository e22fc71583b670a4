// Geometry, input and drawing of the pop-up list.
#include "weftline/list.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::Key;
using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

constexpr float INSET_X = 1.0f;  // the entry area starts this far inside the left edge
constexpr float INSET_Y = 3.0f;  // and this far below the top
constexpr float TEXT_X = 8.0f;   // text start inside the entry area
constexpr float DECORATION_W = 18.0f;
constexpr float DECORATION_H = 12.0f;
constexpr float DECORATION_GAP = 6.0f;  // after the picture, before the text
constexpr float DECORATION_TOP = 3.0f;  // below the row top
constexpr float BAR_W = 5.0f;
constexpr float BAR_INSET = 2.0f;      // from the entry area's right edge
constexpr float BAR_SLACK = 1.0f;      // the bar's hit zone starts this much further left
constexpr float TRACK_TOP = 5.0f;      // below the list's top
constexpr float TRACK_SHORTER = 4.0f;  // than the visible height
constexpr float MIN_THUMB = 16.0f;

}  // namespace

List::List(const Rect& rect, std::vector<std::string> items, OnPick on_pick)
    : rect_(rect),
      items_(std::move(items)),
      on_pick_(std::move(on_pick)),
      ui_(weftline_text::ui_text()) {}

// The largest scroll offset, zero when all rows fit; set_scroll clamps to it.
float List::range() const noexcept {
  return std::max(0.0f, ROW * static_cast<float>(items_.size()) - visible());
}

// Both the start of the bar's press zone and, while the list scrolls, the end of the entries, so
// one x never belongs to both. A list 100 wide at x 0 gives 91.
float List::bar_zone_left() const noexcept {
  return rect_.x + rect_.w - INSET_X - BAR_INSET - BAR_W - BAR_SLACK;
}

float List::entries_right() const noexcept {
  return scrolls() ? bar_zone_left() : rect_.x + rect_.w - INSET_X;
}

Rect List::track() const {
  const float bar_x = rect_.x + rect_.w - INSET_X - BAR_INSET - BAR_W;
  return {bar_x, rect_.y + TRACK_TOP, BAR_W, visible() - TRACK_SHORTER};
}

// The thumb takes the share of the track that the visible part has of the content: 104 visible of
// 400 gives a track of 100 and a thumb of 26. MIN_THUMB keeps it large enough to grab, and the
// outer min stops it outgrowing the track.
float List::thumb_length() const noexcept {
  const float t = visible() - TRACK_SHORTER;
  const float content = ROW * static_cast<float>(items_.size());
  // An empty list has no content to divide by, so the thumb fills the track.
  if (content <= 0.0f) return t;
  return std::min(t, std::max(MIN_THUMB, visible() * t / content));
}

Rect List::thumb() const {
  const Rect tr = track();
  const float len = thumb_length();
  const float r = range();
  // Maps scroll 0 to the track's top and scroll r to the lowest place where the thumb still fits.
  // With nothing to scroll, r is zero and must not be divided by.
  const float top = r > 0.0f ? std::round(tr.y + (tr.h - len) * scroll_ / r) : tr.y;
  return {tr.x, top, tr.w, len};
}

// Both edges are clamped to the entry area, so an entry scrolled out of sight yields a rectangle
// of zero height, not a negative one.
Rect List::row(std::size_t entry) const {
  const float area_top = rect_.y + INSET_Y;
  const float area_bottom = area_top + visible();
  const float top = area_top + ROW * static_cast<float>(entry) - scroll_;
  const float clipped_top = std::clamp(top, area_top, area_bottom);
  const float clipped_bottom = std::clamp(top + ROW, area_top, area_bottom);
  const float left = rect_.x + INSET_X;
  return {left, clipped_top, entries_right() - left, clipped_bottom - clipped_top};
}

// Left and top edges count as inside, right and bottom ones do not, so neighbouring zones never
// both claim a point.
std::optional<std::size_t> List::entry_at(float x, float y) const {
  const float area_top = rect_.y + INSET_Y;
  if (x < rect_.x + INSET_X || x >= entries_right()) return std::nullopt;
  if (y < area_top || y >= area_top + visible()) return std::nullopt;
  const float index = std::floor((y - area_top + scroll_) / ROW);
  // The negated test also catches NaN, which must not reach the cast to an integer.
  if (!(index >= 0.0f) || index >= static_cast<float>(items_.size())) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void List::set_scroll(float scroll) noexcept {
  // A value that is not finite leaves the scroll as it was; clamp alone would let NaN through into
  // every later position.
  if (std::isfinite(scroll)) scroll_ = std::clamp(scroll, 0.0f, range());
}

// Scrolls no further than needed: a row above the view becomes the first, one below it the last,
// and a row in full view moves nothing.
void List::scroll_into_view(std::size_t entry) noexcept {
  const float top = ROW * static_cast<float>(entry);
  if (top < scroll_) {
    set_scroll(top);
  } else if (top + ROW > scroll_ + visible()) {
    set_scroll(top + ROW - visible());
  }
}

void List::choose_centred(std::size_t entry) {
  if (entry >= items_.size()) return;
  chosen_ = entry;
  // Puts the row's middle at the view's middle. With five rows visible, entry 10 scrolls by 10.5 -
  // 2.5 = 8 rows, leaving two above and two below; near the ends set_scroll clamps this.
  set_scroll(ROW * static_cast<float>(entry) + ROW / 2 - visible() / 2);
}

weftline_core::CursorShape List::cursor(float x, float y) const {
  return entry_at(x, y) ? weftline_core::CursorShape::Hand : weftline_core::CursorShape::Arrow;
}

Reply List::input(const RawEvent& event, EditorState& state) {
  switch (event.kind) {
    case RawKind::Press: {
      // Forgets any earlier press, so that a press on the bar or outside the entries cannot lead
      // to a pick on release.
      armed_.reset();
      if (scrolls() && event.x >= bar_zone_left() && event.x < rect_.x + rect_.w &&
          event.y >= rect_.y && event.y < rect_.y + rect_.h) {
        const Rect th = thumb();
        if (event.y >= th.y && event.y < th.y + th.h) {
          thumb_drag_ = true;
          drag_y_ = event.y;
          // The drag is measured from this starting scroll, not summed up move by move, so
          // clamping at an end and rounding do not build up.
          drag_scroll_ = scroll_;
        } else {
          // A page is one row short of the view, so one row stays visible across the jump.
          const float page = visible() - ROW;
          set_scroll(event.y < th.y ? scroll_ - page : scroll_ + page);
        }
        return Reply::redraw();
      }
      const auto entry = entry_at(event.x, event.y);
      if (!entry) return {};
      // The press only chooses and arms the entry; the pick waits for the release.
      chosen_ = armed_ = entry;
      return Reply::redraw();
    }
    case RawKind::Release: {
      if (thumb_drag_) {
        thumb_drag_ = false;
        return Reply::redraw();
      }
      // Disarms before the callback runs. Releasing over a different entry, or outside, picks
      // nothing but leaves the entry chosen.
      const auto armed = std::exchange(armed_, std::nullopt);
      if (armed && entry_at(event.x, event.y) == armed && on_pick_) return on_pick_(*armed, state);
      return {};
    }
    case RawKind::Move: {
      if (thumb_drag_) {
        const float travel = track().h - thumb_length();
        // The inverse of thumb(): the thumb's free travel covers the whole range. With 104 visible
        // of 400, travel is 74 and range 296, so each unit dragged scrolls by 4. A thumb that
        // fills the track has no travel to divide by.
        if (travel > 0.0f) set_scroll(drag_scroll_ + (event.y - drag_y_) * range() / travel);
        return Reply::redraw();
      }
      const auto now = entry_at(event.x, event.y);
      if (now == hovered_) return {};
      // Only the row left and the row entered need repainting.
      std::vector<Rect> rows;
      if (hovered_) rows.push_back(row(*hovered_));
      if (now) rows.push_back(row(*now));
      hovered_ = now;
      return Reply::damage(std::move(rows));
    }
    case RawKind::Wheel: {
      const float before = scroll_;
      set_scroll(scroll_ - event.dy * ROW);
      // At either end the clamp leaves the scroll unchanged, and no repaint is asked for.
      return scroll_ != before ? Reply::redraw() : Reply{};
    }
    case RawKind::Key:
      // key() relies on the list not being empty: otherwise last would be -1 and the clamp bounds
      // would cross.
      return event.pressed && !items_.empty() ? key(event, state) : Reply{};
    default:
      return {};
  }
}

Reply List::key(const RawEvent& event, EditorState& state) {
  if (event.key.tag != Key::Tag::Named) return {};
  // Signed, so that stepping up from entry 0 gives -1, which the clamp below turns back into 0.
  const auto last = static_cast<long>(items_.size()) - 1;
  const long page = std::max(1L, static_cast<long>(std::floor(visible() / ROW)));
  long next = 0;
  switch (event.key.named) {
    case Key::Named::Enter:
      return chosen_ && on_pick_ ? on_pick_(*chosen_, state) : Reply{};
    case Key::Named::ArrowUp:
      next = chosen_ ? static_cast<long>(*chosen_) - 1 : 0;
      break;
    case Key::Named::ArrowDown:
      next = chosen_ ? static_cast<long>(*chosen_) + 1 : 0;
      break;
    case Key::Named::Home:
      next = 0;
      break;
    case Key::Named::End:
      next = last;
      break;
    case Key::Named::PageUp:
      next = chosen_ ? static_cast<long>(*chosen_) - page : 0;
      break;
    case Key::Named::PageDown:
      next = chosen_ ? static_cast<long>(*chosen_) + page : 0;
      break;
    default:
      return {};
  }
  chosen_ = static_cast<std::size_t>(std::clamp(next, 0L, last));
  scroll_into_view(*chosen_);
  return Reply::redraw();
}

void List::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  fill_frame(pixmap, transform, rect_);

  const float area_top = rect_.y + INSET_Y;
  const float area_bottom = area_top + visible();
  // The first row that shows at least in part; the loop stops below the area, so rows out of view
  // cost nothing.
  const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(scroll_ / ROW)));
  for (std::size_t i = first; i < items_.size(); ++i) {
    const float top = area_top + ROW * static_cast<float>(i) - scroll_;
    if (top >= area_bottom) break;
    const Rect clipped = row(i);
    if (chosen_ == i) {
      fill(pixmap, transform, clipped, t[ThemeColour::Selected]);
    } else if (hovered_ == i) {
      fill(pixmap, transform, clipped, t[ThemeColour::Hover]);
    }
    const weftline_core::Colour colour = t[dimmed(i) ? ThemeColour::TextDim : ThemeColour::Text];
    float text_x = clipped.x + TEXT_X;
    if (decorate_) {
      const Rect box{text_x, top + DECORATION_TOP, DECORATION_W, DECORATION_H};
      // The picture is drawn only when its box fits the area entirely, as the callback is given no
      // clip. The text moves over either way, so it does not jump while scrolling.
      if (box.y >= area_top && box.y + box.h <= area_bottom) {
        decorate_(pixmap, box, i, colour, transform);
      }
      text_x += DECORATION_W + DECORATION_GAP;
    }
    // The baseline comes from the unclipped row, so text in a half-hidden row keeps its place and
    // is cut off instead of being recentred in what remains.
    const Rect full_row{clipped.x, top, clipped.w, ROW};
    const Rect clip{text_x, clipped.y, clipped.x + clipped.w - text_x, clipped.h};
    draw_text(pixmap, transform, ui_, items_[i], text_x, centred_baseline(ui_, full_row), colour,
              clip);
  }
  if (scrolls()) {
    fill_rounded(pixmap, transform, track(), t[ThemeColour::Track]);
    fill_rounded(pixmap, transform, thumb(), t[ThemeColour::Thumb]);
  }
  // Drawn last, so that the row fills do not cover the outline.
  stroke_frame(pixmap, transform, rect_);
}

}  // namespace weftline
