// The preset browser: a pop-up panel to find, load and organise presets. Places on the left
// (factory categories, user folders), the presets of the chosen place (or of a search) on the
// right, the preset commands in the footer and the last action's message in the status line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "weftline/browser_rows.hpp"
#include "weftline/list.hpp"
#include "weftline/panel.hpp"
#include "weftline/textfield.hpp"
#include "weftline_presets/shared_store.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

// What the browser shares with the menus and dialogs it opens.
struct BrowserShared {
  weftline_presets::SharedStore store;
  std::span<const weftline_model::FactoryPreset> factory;
  std::optional<std::string> status;  // the status line's message
  bool changed = false;               // the store changed: rebuild the lists on the next update
  // A place renamed by a dialog; the browser keeps showing it under its new name.
  std::optional<std::pair<weftline_presets::Place, weftline_presets::Place>> renamed;
};
using BrowserSharedPtr = std::shared_ptr<BrowserShared>;

// Where the footer buttons and the status line stand.
struct BrowserFooter {
  std::vector<std::string> labels;
  std::vector<weftline_core::Rect> buttons;
  weftline_core::Rect status;
};

class PresetBrowser final : public Panel {
 public:
  // Over the editor's preset store and factory list (the session must have them).
  PresetBrowser(const weftline_core::Rect& rect, EditorState& state);
  PresetBrowser(const PresetBrowser&) = delete;
  PresetBrowser& operator=(const PresetBrowser&) = delete;

  // The browser for the preset control: 520 x 320, or the editor area less 16 each way if that is
  // smaller, centred; none when the editor keeps no user presets.
  static PanelPtr open(EditorState& state);

  // What the columns hold.
  const std::vector<PlaceRow>& place_rows() const noexcept { return place_rows_; }
  std::vector<BrowserEntry> entries() const;
  const weftline_presets::Place& selected() const noexcept { return selected_; }
  const List& places() const noexcept { return *places_; }
  const List& presets() const noexcept { return *presets_; }
  const TextField& search() const noexcept { return search_; }
  const BrowserShared& shared() const noexcept { return *shared_; }
  // Sets (or clears) the status line's message.
  void say(std::optional<std::string> message) { shared_->status = std::move(message); }
  // The status line's text: the last message, else the store's problem.
  std::optional<std::string> status_text() const;

  // Geometry (logical units).
  weftline_core::Rect close_square() const;
  weftline_core::Rect places_rect() const;
  weftline_core::Rect presets_rect() const;
  BrowserFooter footer() const;
  // Where the menu mark of a row stands; a press there opens the row's menu.
  weftline_core::Rect mark_rect(const weftline_core::Rect& row) const;
  // The place row under the pointer a dragged preset would be dropped on.
  std::optional<std::size_t> drop_target() const;
  std::optional<weftline_core::Rect> ghost_rect() const;

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }
  // Typing goes to the search field, the named keys to the presets list.
  bool takes_text() const override { return true; }
  Reply update(EditorState& state) override;

 private:
  struct Seen {
    std::optional<std::string> name;
    std::optional<weftline_presets::Place> place;
    std::optional<std::string> flash;
    std::optional<std::string> status;
    bool operator==(const Seen&) const = default;
  };
  struct Drag {
    std::size_t entry;  // index into all_
    float press_x, press_y;
    float x, y;
    bool started = false;
  };

  Seen seen(const EditorState& state) const;
  void rebuild_places();
  void rebuild_presets(const EditorState& state);
  bool searching() const;
  const BrowserEntry* entry_at_row(std::size_t row) const;
  const PlaceRow* place_at_row(std::size_t row) const;
  // The user preset or user folder whose row carries a visible menu mark, if any.
  std::optional<std::size_t> marked_preset() const;
  std::optional<std::size_t> marked_folder() const;

  Reply press(const weftline_core::RawEvent& event, EditorState& state);
  Reply move(const weftline_core::RawEvent& event, EditorState& state);
  Reply release(const weftline_core::RawEvent& event, EditorState& state);
  Reply key(const weftline_core::RawEvent& event, EditorState& state);
  Reply footer_press(std::size_t button, EditorState& state);
  // Lists pick into these; the pick is carried out once the list's input has returned.
  Reply take_picks(Reply reply, EditorState& state);
  Reply pick_place(std::size_t row, EditorState& state);
  Reply pick_preset(std::size_t row, EditorState& state);
  Reply drop(std::size_t entry, std::size_t target_row, EditorState& state);
  PanelPtr preset_menu(std::size_t entry, float x, float y, const EditorState& state) const;
  PanelPtr folder_menu(std::size_t row, float x, float y, const EditorState& state) const;
  void draw_footer(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform);
  void draw_drag(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform);

  weftline_core::Rect rect_;
  BrowserSharedPtr shared_;
  // columns
  TextField search_;
  std::vector<PlaceRow> place_rows_;
  std::vector<BrowserEntry> all_;
  std::vector<std::size_t> shown_;  // indices into all_, in the presets list's order
  std::unique_ptr<List> places_;
  std::unique_ptr<List> presets_;
  weftline_presets::Place selected_;
  std::optional<std::size_t> place_pick_;
  std::optional<std::size_t> preset_pick_;
  // pointer
  bool close_hovered_ = false;
  std::optional<std::size_t> footer_hovered_;
  std::optional<Drag> drag_;
  std::optional<std::pair<float, float>> pointer_;
  // editor state as last shown
  Seen seen_;
  bool can_share_ = false;
  bool has_io_ = false;
  float area_w_ = 0.0f;
  float area_h_ = 0.0f;
  float scale_ = 1.0f;
  weftline_text::UiText ui_;
};

}  // namespace weftline
