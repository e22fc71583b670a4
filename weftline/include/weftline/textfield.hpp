// The one-line text editor of the pop-ups: preset and folder names, the Save As name, the browser's
// search. A caret and a selection counted in characters, mouse placement and drag selection, the
// usual editing keys, and horizontal scrolling that keeps the caret in view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "weftline/panel.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class TextField final : public Panel {
 public:
  // What Enter does with the text; the field itself does not change.
  using OnEnter = std::function<Reply(const std::string& text, EditorState& state)>;

  static constexpr std::size_t MAX_CHARS = 64;

  // The whole initial text starts selected, with the caret at its end. Text beyond MAX_CHARS is
  // dropped; damaged UTF-8 reads as U+FFFD per damaged sequence.
  TextField(const weftline_core::Rect& rect, std::string_view initial, OnEnter on_enter);

  // Replaces the text as the constructor takes it, all of it selected, scrolled back to the start.
  void set_text(std::string_view text);
  std::string text() const;
  std::size_t char_count() const noexcept { return chars_.size(); }
  std::size_t caret() const noexcept { return caret_; }
  std::size_t anchor() const noexcept { return anchor_; }
  float scroll() const noexcept { return scroll_; }

  // The width of the first `index` characters at the panel text size and the last drawn scale.
  float x_of(std::size_t index) const;
  // Types one character over the selection. Control characters and values that are no Unicode
  // scalar value are ignored, as is any character while the field is full and nothing is
  // selected. True when the text changed.
  bool insert(char32_t character);
  // Removes the selected characters; false when nothing was selected.
  bool delete_selection();

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float, float) const override {
    return weftline_core::CursorShape::Text;
  }
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  bool takes_text() const override { return true; }

 private:
  std::size_t selection_start() const noexcept { return std::min(caret_, anchor_); }
  std::size_t selection_end() const noexcept { return std::max(caret_, anchor_); }
  std::size_t hit(float x) const;
  void keep_caret_visible();
  // The reply to a key press, Nothing for keys the field does not handle.
  Reply key(const weftline_core::RawEvent& event, EditorState& state);

  // text: one entry per character, never more than MAX_CHARS
  std::u32string chars_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  // view
  weftline_core::Rect rect_;
  float scroll_ = 0.0f;  // logical units the text is shifted left, >= 0
  float scale_ = 1.0f;   // the scale scroll_ was computed for
  bool dragging_ = false;
  OnEnter on_enter_;
  weftline_text::UiText ui_;
};

}  // namespace weftline
