// Pop-up panels over the faceplate (menus, lists, text fields, dialogs, the preset browser): each
// draws itself, takes the input while it is on top of the editor view's stack, and answers every
// input with a Reply that says what to repaint and which panel comes next.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "weftline_core/cursor.hpp"
#include "weftline_core/geom.hpp"
#include "weftline_core/input.hpp"
#include "weftline_core/raster.hpp"

namespace weftline {

class EditorState;
class Panel;
using PanelPtr = std::unique_ptr<Panel>;

// What a panel asks of the editor view after an input.
class Reply {
 public:
  enum class Kind : uint8_t { Nothing, Redraw, Damage, Close, Push, Replace };

  Reply() = default;
  static Reply nothing() { return {}; }
  // Repaint the panel's rectangle as it was before the input and as it is after.
  static Reply redraw() { return Reply(Kind::Redraw); }
  static Reply damage(std::vector<weftline_core::Rect> rects);
  static Reply close() { return Reply(Kind::Close); }
  // Open `panel` on top of this one.
  static Reply push(PanelPtr panel);
  // Close this panel and open `panel` in its place.
  static Reply replace(PanelPtr panel);

  // One reply for an input that led to two: a Close, Push or Replace wins over what follows it,
  // damages add up, and a Redraw covers any damage.
  static Reply combined(Reply first, Reply second);

  Kind kind() const noexcept { return kind_; }
  const std::vector<weftline_core::Rect>& rects() const noexcept { return rects_; }
  // The panel of a Push or Replace; the caller takes it.
  PanelPtr take_panel() { return std::move(panel_); }
  bool opens_or_closes() const noexcept {
    return kind_ == Kind::Close || kind_ == Kind::Push || kind_ == Kind::Replace;
  }

 private:
  explicit Reply(Kind kind) : kind_(kind) {}
  Kind kind_ = Kind::Nothing;
  std::vector<weftline_core::Rect> rects_;
  PanelPtr panel_;
};

// All coordinates in logical units, the layout's space. Panels touch the editor state only inside
// input, poll and update.
class Panel {
 public:
  virtual ~Panel() = default;
  virtual weftline_core::Rect rect() const = 0;
  // Draws with the current theme (theme.hpp).
  virtual void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) = 0;
  virtual weftline_core::CursorShape cursor(float x, float y) const = 0;
  // Press, release, move, wheel and key events.
  virtual Reply input(const weftline_core::RawEvent& event, EditorState& state) = 0;
  // A rectangle the panel covers completely, so the controls under it need not be drawn.
  virtual std::optional<weftline_core::Rect> opaque() const { return std::nullopt; }
  // Whether the panel wants keyboard text; the window then keeps the keyboard focus for it.
  virtual bool takes_text() const { return false; }
  // Whether a key goes to the panel rather than back to the host: every key when the panel takes
  // text, else the named keys panels move and pick with (Enter, Escape, arrows, Tab, Home, End,
  // Page Up and Down).
  virtual bool wants_key(const weftline_core::Key& key) const;
  // Every editor tick.
  virtual Reply poll(EditorState&) { return {}; }
  // After the editor state changed.
  virtual Reply update(EditorState&) { return {}; }
};

// The opaque part of a panel framed by the standard rounded outline: the corners are not covered,
// so the rectangle shrunk by 3; nothing for a frame too small to have an inside.
std::optional<weftline_core::Rect> framed_opaque(const weftline_core::Rect& rect);

}  // namespace weftline
