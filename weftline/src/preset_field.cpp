// Drawing the program field and keeping it in step with the preset session.
#include "weftline/preset_field.hpp"

#include <algorithm>

#include "weftline/theme.hpp"
#include "weftline_core/shapes.hpp"

namespace weftline {
namespace {

using weftline_core::Rect;

constexpr float CORNER_RADIUS = 3.0f;
// The step zones at the ends: the same quarter of the width, at most 16 units, that the field's
// binding treats as the previous and next buttons.
constexpr float STEP_ZONE_MAX = 16.0f;
constexpr float ARROW_MAX = 16.0f;
// The modified mark stands this far left of the text's start.
constexpr float MARK_OFFSET = 8.0f;
// Room between the step zones and the text.
constexpr float TEXT_PAD = 2.0f;

// A filled triangle of side `size` centred on (cx, cy), its tip pointing left or right.
void arrow(cairo_t* cr, float cx, float cy, float size, bool right) {
  const float half = size / 2.0f;
  const float tip = right ? cx + half : cx - half;
  const float base = right ? cx - half : cx + half;
  cairo_move_to(cr, tip, cy);
  cairo_line_to(cr, base, cy - half);
  cairo_line_to(cr, base, cy + half);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

PresetField::PresetField(weftline_text::UiText text) : text_(std::move(text)) {}

bool PresetField::show(const PresetSession& session) {
  if (name_ == session.name && flash_ == session.flash && modified_ == session.modified) {
    return false;
  }
  name_ = session.name;
  flash_ = session.flash;
  modified_ = session.modified;
  return true;
}

std::string PresetField::shown() const {
  if (flash_) return *flash_;
  return name_.value_or(std::string(PRESET_FIELD_INIT));
}

void PresetField::draw(weftline_core::Pixmap& pixmap, const Rect& rect,
                       const weftline_core::Transform& transform,
                       const weftline_core::ControlState& state) {
  const double s = transform.device_scale();
  const Theme& colours = theme::current();
  {
    // Half a device pixel in, so the one-pixel outline lies on whole pixels inside the control.
    const float half = static_cast<float>(0.5 / s);
    const Rect inset{rect.x + half, rect.y + half, rect.w - 2.0f * half, rect.h - 2.0f * half};
    auto owner = weftline_core::widget_context(pixmap, rect, transform);
    cairo_t* cr = owner.get();
    weftline_core::rounded_rect(cr, inset, CORNER_RADIUS);
    weftline_core::set_colour(cr, colours[ThemeColour::Background]);
    cairo_fill_preserve(cr);
    if (state.hover) {
      weftline_core::set_colour(cr, colours[ThemeColour::Hover]);
      cairo_fill_preserve(cr);
    }
    weftline_core::set_colour(cr, colours[ThemeColour::Outline]);
    cairo_set_line_width(cr, 1.0 / s);
    cairo_stroke(cr);

    const float zone = std::min(0.25f * rect.w, STEP_ZONE_MAX);
    const float size = std::min(0.25f * rect.h, ARROW_MAX);
    const float cy = rect.y + rect.h / 2.0f;
    weftline_core::set_colour(cr, colours[ThemeColour::Text]);
    arrow(cr, rect.x + zone / 2.0f, cy, size, false);
    arrow(cr, rect.x + rect.w - zone / 2.0f, cy, size, true);
  }

  auto lease = text_.text.try_borrow();
  if (!lease || !text_.face) return;
  const float zone = std::min(0.25f * rect.w, STEP_ZONE_MAX);
  const Rect area{rect.x + zone + TEXT_PAD, rect.y, rect.w - 2.0f * (zone + TEXT_PAD), rect.h};
  if (area.w <= 0.0f) return;
  const std::string text = shown();
  const weftline_text::TextStyle style{text_.face, colours[ThemeColour::Text],
                                       PRESET_FIELD_TEXT_SIZE};
  const float width = lease->width(*text_.face, text, style.size, static_cast<float>(s));
  const bool mark = modified_;
  const float lead = mark ? MARK_OFFSET : 0.0f;
  // Centred when it fits; a long text starts at the left and is cut at the right.
  float x = area.x + (area.w - width) / 2.0f;
  if (x - lead < area.x) x = area.x + lead;
  const auto metrics = text_.face->line_metrics(style.size);
  const float baseline = rect.y + rect.h / 2.0f + (metrics.ascent + metrics.descent) / 2.0f;
  if (mark) lease->draw_clipped(pixmap, "*", style, transform, x - MARK_OFFSET, baseline, area);
  lease->draw_clipped(pixmap, text, style, transform, x, baseline, area);
}

EditorWidgetPtr preset_field(const SharedCell<EditorState>&) {
  return std::make_shared<PresetField>(weftline_text::ui_text());
}

}  // namespace weftline
