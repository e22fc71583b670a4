// A scrollable pop-up list of text entries: every menu of the editor. Hover, a chosen entry moved
// by the keys, a scroll bar with a draggable thumb, and a callback for the picked entry.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "weftline/panel.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class List final : public Panel {
 public:
  using OnPick = std::function<Reply(std::size_t entry, EditorState& state)>;
  // Paints a small picture before an entry's text, in `rect` (logical units), in the colour the
  // entry's text has.
  using Decorate = std::function<void(
      weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect, std::size_t entry,
      const weftline_core::Colour& colour, const weftline_core::Transform& transform)>;

  static constexpr float ROW = 18.0f;  // entry height

  List(const weftline_core::Rect& rect, std::vector<std::string> items, OnPick on_pick);

  // Settings made before the list is shown.
  void set_dim(std::vector<bool> dim) { dim_ = std::move(dim); }
  void set_decorate(Decorate decorate) { decorate_ = std::move(decorate); }
  // Makes `entry` the chosen one and scrolls it to the middle of the list (clamped).
  void choose_centred(std::size_t entry);

  const std::vector<std::string>& items() const noexcept { return items_; }
  bool dimmed(std::size_t entry) const noexcept { return entry < dim_.size() && dim_[entry]; }
  std::optional<std::size_t> chosen() const noexcept { return chosen_; }
  std::optional<std::size_t> hovered() const noexcept { return hovered_; }
  float scroll() const noexcept { return scroll_; }
  // Whether the entries are taller than the list, so it shows a scroll bar.
  bool scrolls() const noexcept { return range() > 0.0f; }
  // The scroll bar's track and thumb (meaningful while the list scrolls).
  weftline_core::Rect track() const;
  weftline_core::Rect thumb() const;
  // Entry i's row, clipped to the entry area (empty when scrolled out of it).
  weftline_core::Rect row(std::size_t entry) const;

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }

 private:
  float visible() const noexcept { return rect_.h - 6.0f; }
  float range() const noexcept;
  float entries_right() const noexcept;
  float bar_zone_left() const noexcept;
  float thumb_length() const noexcept;
  std::optional<std::size_t> entry_at(float x, float y) const;
  void set_scroll(float scroll) noexcept;
  void scroll_into_view(std::size_t entry) noexcept;
  Reply key(const weftline_core::RawEvent& event, EditorState& state);

  // content
  weftline_core::Rect rect_;
  std::vector<std::string> items_;
  std::vector<bool> dim_;
  Decorate decorate_;
  OnPick on_pick_;
  // pointer and keyboard state
  std::optional<std::size_t> chosen_;
  std::optional<std::size_t> armed_;
  std::optional<std::size_t> hovered_;
  float scroll_ = 0.0f;
  bool thumb_drag_ = false;
  float drag_y_ = 0.0f;
  float drag_scroll_ = 0.0f;
  weftline_text::UiText ui_;
};

}  // namespace weftline
