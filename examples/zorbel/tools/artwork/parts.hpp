// Pieces shared by the faceplate and the sprites: button faces and lamps.
#pragma once

#include "canvas.hpp"

namespace artwork {

// A raised, slightly rounded button face filling (x, y, w, h), with its shadow inside the rect.
void button_face(cairo_t* cr, double x, double y, double w, double h, double px);

// A small rounded lamp lens in (x, y, w, h): a dark red lens when off, a glowing one when lit.
void lamp(cairo_t* cr, double x, double y, double w, double h, bool lit, double px);

}  // namespace artwork
