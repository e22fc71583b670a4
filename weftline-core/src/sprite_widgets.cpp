// Skinned widgets: which frames to draw for a state, and where.
#include "weftline_core/sprite_widgets.hpp"

#include <algorithm>
#include <cmath>

#include "weftline_core/shapes.hpp"

namespace weftline_core {
namespace {

// round(v) as an index in [0, last]; NaN and infinities (from bad table angles) read as 0.
std::size_t round_index(double v, std::size_t last) {
  if (!(v > 0.0)) return 0;
  const double r = std::round(v);
  // The comparison is made in double before the cast, so a value too large for size_t gives `last`
  // and is never converted.
  return r >= static_cast<double>(last) ? last : static_cast<std::size_t>(r);
}

// Paints a frame picture made at `scale` pixels per unit with its top-left corner at (x, y),
// optionally rotated about the control's centre, through the widget's transform.
void paint(cairo_t* cr, const Transform& transform, const Pixmap& picture, double scale, double x,
           double y, const Rect& rect, double degrees = 0.0) {
  // Brings picture pixels back to control units before placing them: at 2 pixels per unit, pixel
  // 40 lands 20 units from x.
  Transform placed = Transform::scale(1.0 / scale).then(Transform::translate(x, y));
  if (degrees != 0.0) {
    // The turn comes after placement, so its centre is the control's and not the picture's corner.
    placed =
        placed.then(Transform::rotate_about(degrees, rect.x + rect.w / 2.0, rect.y + rect.h / 2.0));
  }
  // Saving and restoring keeps this matrix and source from leaking into whatever is drawn next
  // with the same context.
  cairo_save(cr);
  set_transform(cr, placed.then(transform));
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, picture.width(), picture.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

// Everything a sprite draw needs: the clipped context and the frames at the device scale.
struct Frames {
  // Announces the scale to the sprite set before any frame is fetched. The set, rectangle and
  // transform are held by reference, so an instance must not outlive the draw call that made it.
  Frames(SkinRaster& set, Pixmap& pixmap, const Rect& r, const Transform& t)
      : sprites(set),
        rect(r),
        transform(t),
        scale(static_cast<float>(t.device_scale())),
        context(widget_context(pixmap, r, t)) {
    sprites.prepare(scale);
  }
  void draw(std::size_t index, double degrees = 0.0) { draw_at(index, rect.y, degrees); }
  void draw_at(std::size_t index, double y, double degrees = 0.0) {
    // Holding the shared pointer keeps the picture alive until painting is done.
    const auto picture = sprites.frame(index, scale);
    paint(context.get(), transform, *picture, scale, rect.x, y, rect, degrees);
  }

  SkinRaster& sprites;
  const Rect& rect;
  const Transform& transform;
  float scale;
  ContextPtr context;
};

}  // namespace

namespace sprite_frames {

KnobFrames knob(std::size_t frames, float sweep, float offset, float value) {
  // The angle is measured from the middle of the sweep: a sweep of 270 runs from -135 at value 0
  // to 135 at value 1.
  const double a = (double{unit(value)} - 0.5) * sweep;
  if (!(offset > 0.0f) || frames < 2) return {0, a};
  double r = std::fmod(a, double{offset});
  // fmod keeps the sign of the angle, so negative remainders are lifted into the range from 0 to
  // the offset.
  if (r < 0.0) r += offset;
  const std::size_t period = frames - 1;
  // Frames from 1 on divide one offset period evenly. With 5 frames, sweep 270, offset 36 and
  // value 0.3, the angle is -54, the remainder 18, and 18 / 36 * 4 = 2 selects frame 3. Rounding
  // up to a full period wraps to frame 1, because the period starts over there.
  return {round_index(r / offset * static_cast<double>(period), period) % period + 1, a};
}

std::size_t switch_frame(std::size_t frames, float value) {
  if (frames <= 2) return value >= 0.5f ? 1 : 0;
  // More than two frames are spread evenly over the value: with 5 frames, 0.5 gives frame 2.
  return round_index(static_cast<double>(frames - 1) * unit(value), frames - 1);
}

std::size_t tab_frame(std::size_t frames, float value, bool selected) {
  // With fewer than four frames the value is not shown, just the selection. Otherwise frames 0 and
  // 1 are the unselected pair and 2 and 3 the selected pair, each ordered by value.
  if (frames < 4) return selected ? 1 : 0;
  return (value >= 0.5f ? 1 : 0) + (selected ? 2 : 0);
}

}  // namespace sprite_frames

void SpriteKnob::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                      const ControlState& state) {
  Frames f(*sprites_, pixmap, rect, transform);
  const std::size_t n = sprites_->frame_count();
  const auto k = sprite_frames::knob(n, sweep_, offset_, state.value);
  if (offset_ > 0.0f && n >= 2) {
    // The cap frame stays upright, and frame 0 is turned over it to follow the value.
    f.draw(k.cap);
    f.draw(0, k.degrees);
  } else if (n < 3) {
    // Frame 0 is fixed, and a second frame, if there is one, turns above it.
    f.draw(0);
    if (n == 2) f.draw(1, k.degrees);
  } else {
    // Three or more frames without an offset act as a film strip: with 101 frames, value 0.25
    // shows frame 25.
    f.draw(round_index(static_cast<double>(n - 1) * unit(state.value), n - 1));
  }
}

void SpriteFader::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                       const ControlState& state) {
  Frames f(*sprites_, pixmap, rect, transform);
  const std::size_t n = sprites_->frame_count();
  const SlotGeometry g = SlotGeometry::of(rect, state.value);
  const bool own_dimmed = n == 4 && state.dimmed;
  // A single frame is just the cap, so the slot beneath it is drawn in code.
  if (n == 1) {
    if (selector_) {
      draw_selector_slot(f.context.get(), colours_, rect, state.steps);
    } else {
      draw_fader_slot(f.context.get(), colours_, rect, g);
    }
  } else if (n >= 2) {
    f.draw(0);
    const double top = g.cap_y + g.cap / 2.0;
    const double bottom = double{rect.y} + rect.h;
    // The lit track needs a third frame. It is skipped when a four-frame set is dimmed, and when
    // the cap's centre has reached the bottom.
    if (n > 2 && !own_dimmed && bottom > top) {
      // The lit track shows below the cap's centre: frame 1 as a pattern in frame 0's place.
      const auto lit = sprites_->frame(1, f.scale);
      PatternPtr pattern{cairo_pattern_create_for_surface(lit->surface())};
      // A cairo pattern matrix maps from drawing space to the picture, the reverse of placing it.
      // At scale 2, a point 10 units right of rect.x reads pixel 20.
      const Transform to_pattern =
          Transform::translate(-rect.x, -rect.y).then(Transform::scale(f.scale));
      const cairo_matrix_t m = to_pattern.matrix();
      cairo_pattern_set_matrix(pattern.get(), &m);
      cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
      cairo_t* cr = f.context.get();
      cairo_rectangle(cr, rect.x, top, rect.w, bottom - top);
      cairo_set_source(cr, pattern.get());
      cairo_fill(cr);
    }
  }
  // The cap is the last frame, except that a four-frame set keeps frame 3 for the dimmed state and
  // uses frame 2 otherwise.
  const std::size_t cap = n == 4 && !state.dimmed ? 2 : n - 1;
  f.draw_at(cap, g.cap_y);
}

// True for a four-frame fader, whose draw switches to its own dimmed cap; a selector answers
// false.
bool SpriteFader::draws_dimmed() const { return !selector_ && sprites_->frame_count() == 4; }

void SpriteSwitch::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                        const ControlState& state) {
  Frames f(*sprites_, pixmap, rect, transform);
  f.draw(sprite_frames::switch_frame(sprites_->frame_count(), state.value));
}

void SpriteTab::draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
                     const ControlState& state) {
  Frames f(*sprites_, pixmap, rect, transform);
  f.draw(sprite_frames::tab_frame(sprites_->frame_count(), state.value, state.selected != 0));
}

}  // namespace weftline_core
