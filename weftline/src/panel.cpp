/*
 * Builds and merges the replies that panels give to input, and supplies two small panel helpers: a
 * default choice of wanted keys and the part of a framed panel clear of its rounded corners.
 */
#include "weftline/panel.hpp"

#include <utility>

namespace weftline {

Reply Reply::damage(std::vector<weftline_core::Rect> rects) {
  Reply r(Kind::Damage);
  r.rects_ = std::move(rects);
  return r;
}

Reply Reply::push(PanelPtr panel) {
  Reply r(Kind::Push);
  r.panel_ = std::move(panel);
  return r;
}

Reply Reply::replace(PanelPtr panel) {
  Reply r(Kind::Replace);
  r.panel_ = std::move(panel);
  return r;
}

// Opening or closing outranks painting, and the first reply's outranks the second's. Two damages
// pool their rectangles; any other pair that paints, such as damage with redraw, becomes a full
// redraw.
Reply Reply::combined(Reply first, Reply second) {
  if (first.opens_or_closes()) return first;
  if (first.kind_ == Kind::Nothing || second.opens_or_closes()) return second;
  if (second.kind_ == Kind::Nothing) return first;
  if (first.kind_ == Kind::Damage && second.kind_ == Kind::Damage) {
    first.rects_.insert(first.rects_.end(), second.rects_.begin(), second.rects_.end());
    return first;
  }
  return redraw();
}

bool Panel::wants_key(const weftline_core::Key& key) const {
  return takes_text() || key.tag == weftline_core::Key::Tag::Named;
}

std::optional<weftline_core::Rect> framed_opaque(const weftline_core::Rect& rect) {
  constexpr float CORNER = 3.0f;  // the outline's corner radius
  if (!(rect.w > 2 * CORNER && rect.h > 2 * CORNER)) return std::nullopt;
  return weftline_core::Rect{rect.x + CORNER, rect.y + CORNER, rect.w - 2 * CORNER,
                             rect.h - 2 * CORNER};
}

}  // namespace weftline
