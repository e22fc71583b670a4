// The compositor's state: scale, pages, the damage list, overlays and the badge.
#include "weftline_core/compositor.hpp"

#include <algorithm>
#include <string>

#include "weftline_core/defect.hpp"
#include "weftline_core/text.hpp"

namespace weftline_core {
namespace {

// The badge: a dark box in the bottom-left corner with one line of the pixel font.
constexpr float BADGE_MARGIN = 4.0f;
// The badge sizes are logical units: badge_rect() goes through physical() like a control's
// rectangle.
constexpr float BADGE_HEIGHT = 13.5f;
constexpr float BADGE_PAD = 3.0f;
constexpr float BADGE_PX = 1.5f;

}  // namespace

// Painting pairs widgets, controls and states by index, so a count mismatch stops the program
// here.
Compositor Compositor::with_widgets(const Layout& layout, std::vector<WidgetPtr> widgets) {
  if (widgets.size() != layout.controls.size()) defect("one widget per control is required");
  return Compositor(layout, std::move(widgets));
}

// Keeps a pointer to the layout, which must therefore outlive the compositor. Page 0 of each group
// is shown at first.
Compositor::Compositor(const Layout& layout, std::vector<WidgetPtr> widgets)
    : layout_(&layout), widgets_(std::move(widgets)), shown_(layout.groups.size(), 0) {
  pages_.resize(layout.groups.size());
  for (std::size_t g = 0; g < layout.groups.size(); ++g) {
    for (const Raster& page : layout.groups[g].pages) pages_[g].emplace_back(page, FACEPLATE_FILL);
  }
  rescale();
}

// Recomputes what depends on the scale. The crops are dropped because they were cut at the old
// pixel size, and a group wholly outside the frame gets no rectangle, which later steps check
// before using it.
void Compositor::rescale() {
  width_ = pixel_length(layout_->width, scale_);
  height_ = pixel_length(layout_->height, scale_);
  const PixelRect frame{0, 0, width_, height_};
  group_rects_.clear();
  crops_.clear();
  for (std::size_t g = 0; g < layout_->groups.size(); ++g) {
    const PixelRect r = physical(layout_->groups[g].rect).intersect(frame);
    group_rects_.push_back(r.empty() ? std::nullopt : std::optional(r));
    crops_.emplace_back(layout_->groups[g].pages.size());
  }
  damage_all();
}

void Compositor::set_scale(float scale) {
  scale_ = scale;
  rescale();
}

void Compositor::show_page(uint16_t group, uint16_t page) {
  if (group >= layout_->groups.size()) defect("there is no page group " + std::to_string(group));
  const PageGroup& g = layout_->groups[group];
  if (page >= g.pages.size()) {
    defect("page group " + std::string(g.name) + " has no page " + std::to_string(page));
  }
  // Showing the current page again adds no damage.
  if (shown_[group] == page) return;
  shown_[group] = page;
  if (group_rects_[group]) damage(*group_rects_[group]);
}

// An unknown group reads as page 0 here, whereas show_page() stops the program.
uint16_t Compositor::shown_page(uint16_t group) const {
  return group < shown_.size() ? shown_[group] : 0;
}

// Keeps the list free of empty rectangles, of parts outside the frame and of rectangles inside one
// another. With {0, 0, 10, 10} listed, {2, 2, 3, 3} is dropped, while {0, 0, 20, 20} replaces it.
// Partly overlapping rectangles may both stay.
void Compositor::damage(const PixelRect& rect) {
  const PixelRect r = rect.intersect({0, 0, width_, height_});
  if (r.empty()) return;
  for (const PixelRect& d : damage_) {
    if (d.contains(r)) return;
  }
  std::erase_if(damage_, [&](const PixelRect& d) { return r.contains(d); });
  damage_.push_back(r);
}

void Compositor::damage_all() { damage_.assign(1, PixelRect{0, 0, width_, height_}); }

// Skips the repaint when one opaque overlay hides the whole control, since nothing of it would
// show.
void Compositor::damage_control(ControlId control) {
  if (control.value >= layout_->controls.size()) return;
  const PixelRect r = physical(layout_->controls[control.value].rect);
  bool hidden = false;
  for_each_overlay([&](const Overlay& o) {
    const auto opaque = o.opaque();
    if (!opaque || hidden) return;
    PixelRect cover = physical(*opaque);
    // The outer pixel ring of an opaque layer may be anti-aliased: only its inside hides.
    if (cover.w > 2 && cover.h > 2) cover = {cover.x + 1, cover.y + 1, cover.w - 2, cover.h - 2};
    // An opaque area {0, 0, 100, 50} hides just what lies inside {1, 1, 98, 48}. Overlays are
    // tested singly, so two that cover the control only together do not hide it.
    hidden = cover.contains(r);
  });
  if (!hidden) damage(r);
}

// Condenses the list to its length and an order-dependent hash, so a caller can compare marks
// without copying the list. The unsigned arithmetic may wrap, and different lists can in principle
// share a mark.
DamageMark Compositor::damage_mark() const noexcept {
  uint64_t m = 0;
  for (const PixelRect& r : damage_) {
    const auto field = [](int32_t v) { return static_cast<uint64_t>(int64_t{v}); };
    m = m * 31 + (field(r.x) ^ (field(r.y) << 16) ^ (field(r.w) << 32) ^ (field(r.h) << 48));
  }
  return {damage_.size(), m};
}

// A control without a page is shown whatever pages the groups show.
bool Compositor::shown(const Control& control) const {
  if (!control.page) return true;
  return shown_page(control.page->group) == control.page->page;
}

bool Compositor::will_draw(ControlId control) const {
  if (control.value >= layout_->controls.size()) return false;
  const Control& c = layout_->controls[control.value];
  if (!shown(c)) return false;
  const PixelRect r = physical(c.rect);
  return std::any_of(damage_.begin(), damage_.end(),
                     [&](const PixelRect& d) { return d.meets(r); });
}

void Compositor::push_overlay(OverlayPtr overlay) {
  // The rectangle is read before the move, which leaves the local pointer empty.
  damage(physical(overlay->rect()));
  overlays_.push_back(std::move(overlay));
}

void Compositor::pop_overlay() {
  if (overlays_.empty()) return;
  // Damage comes first because pop_back() takes the overlay out of reach.
  damage(physical(overlays_.back()->rect()));
  overlays_.pop_back();
}

// Both sets are damaged: the old areas must be uncovered and the new ones drawn.
void Compositor::set_overlays(std::vector<OverlayPtr> overlays) {
  for (const OverlayPtr& o : overlays_) damage(physical(o->rect()));
  for (const OverlayPtr& o : overlays) damage(physical(o->rect()));
  overlays_ = std::move(overlays);
}

void Compositor::set_top(OverlayPtr top) {
  if (top_) damage(physical(top_->rect()));
  if (top) damage(physical(top->rect()));
  top_ = std::move(top);
}

// The width is the padding on both sides plus the text, less one font pixel after the last cell.
// Empty text needs its own case: it gives 6.0, where the formula would fall to 4.5. In a layout
// 200 high the box starts at y = 182.5.
Rect Compositor::badge_rect(std::string_view text, float layout_height) {
  const std::size_t c = text::char_count(text);
  const float width =
      c > 0 ? 2.0f * BADGE_PAD + (PIXEL_FONT_CELL * static_cast<float>(c) - 1.0f) * BADGE_PX
            : 2.0f * BADGE_PAD;
  return {BADGE_MARGIN, layout_height - BADGE_MARGIN - BADGE_HEIGHT, width, BADGE_HEIGHT};
}

void Compositor::set_badge(std::optional<std::string> text) {
  if (text == badge_) return;
  // The old box must be measured before the text changes, as its width depends on the text.
  if (badge_) damage(physical(badge_rect(*badge_, layout_->height)));
  badge_ = std::move(text);
  if (badge_) damage(physical(badge_rect(*badge_, layout_->height)));
}

void Compositor::paint_badge(const Transform& transform) {
  const Rect r = badge_rect(*badge_, layout_->height);
  {
    // The inner block releases this cairo context before text::draw() works on the same pixmap.
    auto cr = scratch_.context();
    set_transform(cr.get(), transform);
    cairo_rectangle(cr.get(), r.x, r.y, r.w, r.h);
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 200.0 / 255.0);
    cairo_fill(cr.get());
  }
  text::draw(scratch_, *badge_, rgb8(230, 230, 230), transform, r.x + BADGE_PAD, r.y + BADGE_PAD,
             BADGE_PX);
}

}  // namespace weftline_core
