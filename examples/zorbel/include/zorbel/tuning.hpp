// Scala files as the editor's tunings: the reader the editor state is given.
#pragma once

#include "weftline/editor/tuning.hpp"

namespace zorbel {

// Reads a .scl scale and, when given, a .kbm keyboard mapping (without one, the 1/1 is middle C
// at its equal-tempered pitch and every key the next degree). Every malformed line is named by
// file and line.
weftline::Result<weftline::Tuning> read_tuning(weftline::TuningFiles files);

}  // namespace zorbel
