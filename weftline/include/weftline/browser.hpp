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

#include "weftline/browser_drag.hpp"
#include "weftline/browser_entries.hpp"
#include "weftline/browser_footer.hpp"
#include "weftline/browser_menu.hpp"
#include "weftline/browser_places.hpp"
#include "weftline/browser_rows.hpp"
#include "weftline/panel.hpp"
#include "weftline/textfield.hpp"
#include "weftline_presets/shared_store.hpp"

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

// The preset browser: its places and entries columns side by side under the search field, the
// footer below them and a dragged preset over them. It routes input, drawing and the editor's
// changes to those parts and carries out what a pick in one means for the others.
class PresetBrowser final : public Panel {
 public:
  // Over the editor's preset store and factory list (the session must have them).
  PresetBrowser(const weftline_core::Rect& rect, EditorState& state);
  PresetBrowser(const PresetBrowser&) = delete;
  PresetBrowser& operator=(const PresetBrowser&) = delete;

  // The browser for the preset control: 520 x 320, or the editor area less 16 each way if that is
  // smaller, centred; none when the editor keeps no user presets.
  static PanelPtr open(EditorState& state);

  const BrowserPlaces& places() const noexcept { return places_; }
  const BrowserEntries& entries() const noexcept { return entries_; }
  const BrowserFooter& footer() const noexcept { return footer_; }
  const BrowserDrag& drag() const noexcept { return drag_; }
  const BrowserShared& shared() const noexcept { return *shared_; }
  // Sets (or clears) the status line's message.
  void say(std::optional<std::string> message) { shared_->status = std::move(message); }

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }
  // Typing goes to the search field, the named keys to the presets list.
  bool takes_text() const override { return true; }
  Reply update(EditorState& state) override;

 private:
  // The editor's preset and the status line as last shown; a change rebuilds the columns.
  struct Seen {
    std::optional<std::string> name;
    std::optional<weftline_presets::Place> place;
    std::optional<std::string> flash;
    std::optional<std::string> status;
    bool operator==(const Seen&) const = default;
  };

  PresetBrowser(const weftline_core::Rect& rect, EditorState& state, BrowserBounds bounds);
  Seen seen(const EditorState& state) const;
  weftline_core::Rect close_square() const;
  // Reads the store's places and presets anew, both columns from one listing.
  void reload();
  // Rebuilds both columns for the selected place and takes the editor's preset as shown.
  void show(const EditorState& state);

  Reply press(const weftline_core::RawEvent& event, EditorState& state);
  Reply move(const weftline_core::RawEvent& event, EditorState& state);
  Reply release(const weftline_core::RawEvent& event, EditorState& state);
  // Lists pick into their parts; the pick is carried out once the list's input has returned.
  Reply take_picks(Reply reply, EditorState& state);

  weftline_core::Rect rect_;
  BrowserSharedPtr shared_;
  // parts
  BrowserPlaces places_;
  BrowserEntries entries_;
  BrowserFooter footer_;
  BrowserDrag drag_;
  // the frame
  bool close_hovered_ = false;
  Seen seen_;
};

}  // namespace weftline
