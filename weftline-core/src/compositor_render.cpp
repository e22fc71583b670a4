// Rendering the damage: crops of the shown pages, then per damage rectangle the faceplate, the page
// crops, the controls (dimmed ones blended over their background), the badge and the overlays.
#include <algorithm>
#include <cstring>

#include "weftline_core/compositor.hpp"
#include "weftline_core/defect.hpp"

namespace weftline_core {
namespace {

// A dimmed control shows at about 40 % over its background: weights 102 and 154 of 256.
constexpr uint32_t DIM_DRAWN = 102;
// The two weights add up to 256, so the shift by 8 in dim() restores the full range.
constexpr uint32_t DIM_SAVED = 154;

// Blends the four bytes of a pixel separately, adding 128 to round. Drawn 200 over saved 50 gives
// (20400 + 7700 + 128) >> 8 = 110. Two bytes of 255 give 255, so no channel spills into the next.
uint32_t dim(uint32_t drawn, uint32_t saved) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t d = (drawn >> shift) & 0xff;
    const uint32_t s = (saved >> shift) & 0xff;
    out |= ((d * DIM_DRAWN + s * DIM_SAVED + 128) >> 8) << shift;
  }
  return out;
}

// Copies `area` (in the coordinates of `to`'s origin `to_at`) from `from` at origin `from_at`.
void copy_area(const Pixmap& from, PixelRect from_at, Pixmap& to, PixelRect to_at,
               const PixelRect& area) {
  // The area must lie inside both pixmaps, as the row copies check no bounds. Subtracting the
  // origin turns shared coordinates into local ones: x = 12 with an origin at 10 is column 2.
  const auto src = from.pixels();
  auto dst = to.pixels();
  for (int32_t y = area.y; y < area.y + area.h; ++y) {
    const std::size_t s =
        std::size_t(y - from_at.y) * from.width() + std::size_t(area.x - from_at.x);
    const std::size_t d = std::size_t(y - to_at.y) * to.width() + std::size_t(area.x - to_at.x);
    std::memcpy(&dst[d], &src[s], std::size_t(area.w) * 4);
  }
  to.mark_dirty();
}

}  // namespace

// Settles the damage before drawing: crops made from an older store generation are dropped, then
// damage rectangles that meet the same overlay are merged.
void Compositor::prepare() {
  for (std::size_t g = 0; g < crops_.size(); ++g) {
    for (std::size_t p = 0; p < crops_[g].size(); ++p) {
      auto& crop = crops_[g][p];
      // A crop without a generation does not depend on the store and is kept.
      if (!crop || !crop->generation || *crop->generation == STORE.generation()) continue;
      crop.reset();
      // Only the shown page needs a repaint now; another page's crop is cut again when it is
      // shown.
      if (p == shown_[g] && group_rects_[g]) damage(*group_rects_[g]);
    }
  }

  bool any_overlay = !overlays_.empty() || top_;
  bool changed = true;
  // A merged box can reach a further overlay, so the pass repeats until nothing changes. Each
  // merge replaces at least two rectangles with one, so the loop ends.
  while (any_overlay && changed && damage_.size() >= 2) {
    changed = false;
    for_each_overlay([&](const Overlay& o) {
      const PixelRect area = physical(o.rect());
      PixelRect box{};
      std::size_t met = 0;
      for (const PixelRect& d : damage_) {
        if (!d.meets(area)) continue;
        box = box.bounds(d);
        ++met;
      }
      // Damage {0, 0, 10, 10} and {20, 0, 10, 10} under an overlay at {5, 0, 20, 10} become the
      // single box {0, 0, 30, 10}.
      if (met < 2) return;
      std::erase_if(damage_, [&](const PixelRect& d) { return d.meets(area); });
      damage(box);
      changed = true;
    });
  }
}

// Cuts just the shown page of each group, and just when its crop is absent, so a page turned back
// to is reused until a rescale or a new store generation.
void Compositor::cut_crops() {
  for (std::size_t g = 0; g < layout_->groups.size(); ++g) {
    const PageGroup& group = layout_->groups[g];
    const uint16_t page = shown_[g];
    if (!group_rects_[g] || crops_[g][page]) continue;
    const PixelRect region = *group_rects_[g];
    // Asks for the pictures of the group's other pages too, so they can be in the store before
    // they are shown.
    for (EmbeddedRaster& source : pages_[g]) source.want(scale_);
    if (group.pages[page].variants.empty()) {
      // The empty crop marks the page as handled, which spares this work on later renders; paint()
      // skips it.
      crops_[g][page] = Crop{};  // no picture of this page: the faceplate shows
      continue;
    }
    const Picture picture = pages_[g][page].picture(scale_);
    const PixelRect whole{0, 0, picture.pixmap->width(), picture.pixmap->height()};
    // copy_area() would read outside the picture if the region were not within it.
    if (!whole.contains(region)) defect("a page group's region is on the faceplate");
    Crop crop{Pixmap(region.w, region.h), picture.generation};
    copy_area(*picture.pixmap, whole, crop.pixels, region, region);
    crops_[g][page] = std::move(crop);
  }
}

// Updates only the damaged parts, so the target must still hold the previous frame elsewhere. The
// returned rectangles live in painted_ and are valid until the next call.
std::span<const PixelRect> Compositor::render(Pixmap& target, RasterSource& rasters,
                                              std::span<const ControlState> states) {
  if (target.width() != width_ || target.height() != height_) {
    defect("render target must match Compositor::frame_size()");
  }
  if (states.size() != widgets_.size()) defect("one state per control");
  prepare();
  painted_.clear();
  if (damage_.empty()) return painted_;
  cut_crops();
  const auto faceplate = rasters.faceplate(scale_);
  // painted_ was cleared above, so the swap also empties the damage list for the next frame.
  std::swap(damage_, painted_);
  const PixelRect frame{0, 0, width_, height_};
  for (const PixelRect& r : painted_) {
    // One more pixel on each side is painted than is copied out: {10, 10, 5, 5} is painted as {9,
    // 9, 7, 7}, cut at the frame's edge.
    const PixelRect extent = PixelRect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}.intersect(frame);
    paint(extent, *faceplate, states);
    copy_area(scratch_, extent, target, frame, r);
  }
  return painted_;
}

void Compositor::paint(const PixelRect& extent, const Pixmap& faceplate,
                       std::span<const ControlState> states) {
  scratch_.resize(extent.w, extent.h);
  // The faceplate, with anything it does not cover transparent.
  const PixelRect plate{0, 0, faceplate.width(), faceplate.height()};
  const PixelRect covered = plate.intersect(extent);
  // The scratch pixmap is reused between rectangles, so pixels the faceplate does not cover must
  // be cleared.
  if (covered != extent) {
    const auto pixels = scratch_.pixels();
    std::fill(pixels.begin(), pixels.end(), 0u);
    scratch_.mark_dirty();
  }
  if (!covered.empty()) copy_area(faceplate, plate, scratch_, extent, covered);

  for (std::size_t g = 0; g < crops_.size(); ++g) {
    const auto& crop = crops_[g][shown_[g]];
    if (!group_rects_[g] || !crop || crop->pixels.empty()) continue;
    const PixelRect part = group_rects_[g]->intersect(extent);
    if (!part.empty()) copy_area(crop->pixels, *group_rects_[g], scratch_, extent, part);
  }

  // Shifts the frame so that the extent's corner lands at the scratch origin: at scale 2 with
  // extent.x = 50, logical x = 30 maps to 10.
  const Transform transform{
      scale_, 0, 0, scale_, -static_cast<double>(extent.x), -static_cast<double>(extent.y)};
  // Layout order is paint order, so a later control lies over an earlier one.
  for (std::size_t c = 0; c < widgets_.size(); ++c) {
    const Control& control = layout_->controls[c];
    if (!shown(control) || !physical(control.rect).meets(extent)) continue;
    paint_control(c, extent, transform, states[c]);
  }

  if (badge_ && physical(badge_rect(*badge_, layout_->height)).meets(extent)) {
    paint_badge(transform);
  }
  for_each_overlay([&](Overlay& o) {
    if (physical(o.rect()).meets(extent)) o.draw(scratch_, transform);
  });
}

void Compositor::paint_control(std::size_t index, const PixelRect& extent,
                               const Transform& transform, const ControlState& state) {
  const Control& control = layout_->controls[index];
  Widget& widget = *widgets_[index];
  if (!state.dimmed || widget.draws_dimmed()) {
    widget.draw(scratch_, control.rect, transform, state);
    return;
  }
  const PixelRect area = physical(control.rect).intersect(extent);
  const PixelRect local{area.x - extent.x, area.y - extent.y, area.w, area.h};
  // Saves the background under the visible part of the control, because the widget draws straight
  // over it.
  under_.resize(std::size_t(area.w) * area.h);
  {
    const auto pixels = scratch_.pixels();
    for (int32_t y = 0; y < local.h; ++y) {
      std::memcpy(&under_[std::size_t(y) * local.w],
                  &pixels[std::size_t(local.y + y) * extent.w + local.x], std::size_t(local.w) * 4);
    }
  }
  widget.draw(scratch_, control.rect, transform, state);
  auto pixels = scratch_.pixels();
  for (int32_t y = 0; y < local.h; ++y) {
    uint32_t* row = &pixels[std::size_t(local.y + y) * extent.w + local.x];
    const uint32_t* saved = &under_[std::size_t(y) * local.w];
    // Where the widget drew nothing, both values are equal and dim() returns them unchanged, so
    // the background does not darken.
    for (int32_t x = 0; x < local.w; ++x) row[x] = dim(row[x], saved[x]);
  }
  scratch_.mark_dirty();
}

}  // namespace weftline_core
