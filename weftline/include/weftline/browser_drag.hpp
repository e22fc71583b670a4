// Dragging a user preset in the preset browser: from a press on its row in the entries column,
// a ghost of it follows the pointer, a user folder of the places column under the pointer is the
// drop target, and a drop there moves the preset in the store.
#pragma once

#include <cstddef>
#include <optional>

#include "weftline/browser_places.hpp"
#include "weftline/browser_rows.hpp"
#include "weftline/panel.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class BrowserDrag {
 public:
  // The ghost stays inside `browser`.
  explicit BrowserDrag(const weftline_core::Rect& browser);

  // A drag under way: the pointer has moved far enough from the press.
  bool started() const noexcept { return drag_ && drag_->started; }
  // The place row of `places` under the pointer that the preset would be dropped on: a user
  // place other than its own.
  std::optional<std::size_t> drop_target(const BrowserPlaces& places) const;
  std::optional<weftline_core::Rect> ghost_rect() const;

  // A press on `entry`'s row at (x, y); the drag starts once the pointer moves 4 units.
  void arm(BrowserEntry entry, float x, float y);
  void cancel() noexcept { drag_.reset(); }
  // Follows the pointer; true while dragging, when the move is the drag's alone.
  bool follow(float x, float y);
  // Ends a started drag. Dropped on a target, the preset moves there in the store (a refusal
  // goes to the status line); the place it moved to.
  std::optional<weftline_presets::Place> drop(const BrowserPlaces& places, BrowserShared& shared,
                                              EditorState& state);

  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform,
            const BrowserPlaces& places);

 private:
  struct Drag {
    BrowserEntry entry;
    float press_x, press_y;
    float x, y;
    bool started = false;
  };

  weftline_core::Rect browser_;
  std::optional<Drag> drag_;
  float scale_ = 1.0f;
  weftline_text::UiText ui_;
};

}  // namespace weftline
