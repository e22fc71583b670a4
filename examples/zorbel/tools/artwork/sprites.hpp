// The sprite frames of every skin, one drawing function per role. Each draws into a canvas of the
// frame's logical size at any scale.
#pragma once

#include <cstddef>
#include <string_view>

#include "canvas.hpp"

namespace artwork {

// Frame 0: the pointer layer pointing straight up; frames 1..count-1: the cap turned clockwise by
// (frame - 1) / (count - 1) of the period.
void draw_knob(Canvas& c, std::size_t frame, std::size_t count, double period_degrees);

// The groove a cap travels in; `lit` draws only the lit groove (shown below the cap's centre).
// `travel` is the cap height: the cap's centre moves between travel/2 and h - travel/2.
void draw_slot(Canvas& c, double travel, bool lit);
// A fader or selector cap filling the canvas; a selector's cap line is the accent.
void draw_cap(Canvas& c, bool selector);

// A bat-lever toggle: position 0 down, 1 middle (pointing at the viewer), 2 up.
void draw_toggle(Canvas& c, int position);
// The small lit push button.
void draw_button(Canvas& c, bool on);
// The matrix panel button: a button face with its label and a lamp.
void draw_matrix_button(Canvas& c, std::string_view label, bool lit);
// An effect page tab: its label, a lamp showing the effect's switch, selected or not.
void draw_tab(Canvas& c, std::string_view label, bool on, bool selected);

}  // namespace artwork
