// The editor's face and glyph cache: one of each per UI thread, created together on first use
// and shared by handle between the view, its panels and menus.
#pragma once

#include <memory>

#include "weftline_core/busy_cell.hpp"
#include "weftline_text/face.hpp"
#include "weftline_text/text.hpp"

namespace weftline_text {

// A shared handle on one thread's Text. Measuring and drawing may add glyphs to the cache, so a
// caller holds the Text exclusively for the length of its calls through a lease; a second lease
// while one is out (a call reached from inside another) or from another thread is refused. A lease
// must not outlive every handle on its Text.
class TextHandle {
  using Cell = weftline_core::BusyCell<Text, weftline_core::CellThreads::Maker>;

 public:
  // Exclusive use of the Text until the lease is dropped; an empty lease (false) was refused.
  using Lease = Cell::Write;

  // A new, empty Text owned by the calling thread.
  TextHandle() : cell_(std::in_place) {}

  // The lease, or an empty one while another lease is out or when called from another thread.
  Lease try_borrow() const { return cell_.write(); }

  bool shares_with(const TextHandle& other) const noexcept {
    return cell_.shares_with(other.cell_);
  }

 private:
  Cell cell_;
};

// What a thread's text users share.
struct UiText {
  std::shared_ptr<const Face> face;  // JOST_MEDIUM, face id 0
  TextHandle text;
};

// This thread's face and Text, built on the first call.
UiText ui_text();

}  // namespace weftline_text
