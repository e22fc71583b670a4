// The code-drawn widgets: vector shapes in the fixed palette, for controls without a skin and as
// the fallback for any kind. Angles are degrees, 0 pointing up, positive clockwise.
#pragma once

#include "weftline_core/palette.hpp"
#include "weftline_core/widget.hpp"

namespace weftline_core {

// A dial: a 270-degree track, the value arc from the origin, a body and a pointer.
class Knob final : public Widget {
 public:
  struct Colours {
    Colour track = palette::TRACK;
    Colour accent = palette::ACCENT;
    Colour body = palette::KNOB_BODY;
    Colour body_lit = palette::KNOB_BODY_LIT;
    Colour light = palette::LIGHT;
  };
  Knob() = default;
  explicit Knob(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// The colours of the slot widgets (faders and selectors, code-drawn or skinned).
struct SlotColours {
  Colour track = palette::TRACK;
  Colour accent = palette::ACCENT;
  Colour cap = palette::CAP;
  Colour cap_lit = palette::CAP_LIT;
  Colour light = palette::LIGHT;
  Colour tick = palette::TICK;
};

// The height of a slot widget's cap and the top of the cap for a value.
struct SlotGeometry {
  float cap = 0.0f;    // m = min(0.6 w, 0.25 h)
  float cap_y = 0.0f;  // y + (1 - v) max(1, h - m)
  static SlotGeometry of(const Rect& rect, float value);
};

// The slot parts, shared with the skinned fader when its skin has only a cap frame.
void draw_fader_slot(cairo_t* cr, const SlotColours& c, const Rect& rect, const SlotGeometry& g);
void draw_selector_slot(cairo_t* cr, const SlotColours& c, const Rect& rect, uint16_t steps);
void draw_slot_cap(cairo_t* cr, const SlotColours& c, const Rect& rect, const SlotGeometry& g,
                   const ControlState& state);

// A vertical slot with a lit part below the cap.
class Fader final : public Widget {
 public:
  explicit Fader(const SlotColours& colours = {}) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  SlotColours colours_;
};

// A vertical slot with a detent tick on each side for every choice.
class Selector final : public Widget {
 public:
  explicit Selector(const SlotColours& colours = {}) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  SlotColours colours_;
};

// A bat-handle toggle: up from value 0.5, down below; a centre dot for the middle of three.
class ToggleSwitch final : public Widget {
 public:
  struct Colours {
    Colour track = palette::TRACK;
    Colour light = palette::LIGHT;
    Colour accent = palette::ACCENT;
  };
  ToggleSwitch() = default;
  explicit ToggleSwitch(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// A square lamp for buttons and radio buttons: lit from value 0.5.
class Lamp final : public Widget {
 public:
  struct Colours {
    Colour off = palette::LAMP_OFF;
    Colour lit = palette::LAMP_LIT;
    Colour accent = palette::ACCENT;
  };
  Lamp() = default;
  explicit Lamp(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// A command button whose label is part of the faceplate: only a wash under the pointer.
class Push final : public Widget {
 public:
  struct Colours {
    Colour hover = palette::HOVER_WASH;
    Colour press = palette::PRESS_WASH;
  };
  Push() = default;
  explicit Push(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// A text field with a drop-down chevron; the text is drawn by the editor widget that owns it.
class Field final : public Widget {
 public:
  struct Colours {
    Colour field = palette::FIELD;
    Colour field_lit = palette::FIELD_LIT;
    Colour outline = palette::OUTLINE;
    Colour text = palette::FIELD_TEXT;
  };
  Field() = default;
  explicit Field(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// A page tab: raised when its page is shown, with a lamp for its effect's switch.
class Tab final : public Widget {
 public:
  struct Colours {
    Colour field = palette::FIELD;
    Colour cap = palette::CAP;
    Colour outline = palette::OUTLINE;
    Colour lamp_off = palette::LAMP_OFF;
    Colour accent = palette::ACCENT;
  };
  Tab() = default;
  explicit Tab(const Colours& colours) : colours_(colours) {}
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

 private:
  Colours colours_;
};

// Draws nothing: the faceplate shows through.
class Blank final : public Widget {
 public:
  void draw(Pixmap&, const Rect&, const Transform&, const ControlState&) override {}
};

}  // namespace weftline_core
